// Writes what the program finds beside it and copies into the user's folders: the four
// documentation files (our own texts typeset with Cairo's PDF surface), the default library saved
// by the engine from its default shapes, and a demo Score over a generated tone for scripts/run,
// with symbols of the bundled plug-ins when the tool finds them (OUTPUT_FOLDER's Plugins/ beside
// the tool's own application folder).
//
//   zono_make_bundled OUTPUT_FOLDER
//
// writes OUTPUT_FOLDER/Bundled/Archives/*.pdf, OUTPUT_FOLDER/Bundled/Archives/Repertoires.zkl,
// OUTPUT_FOLDER/Demo/Demo.wav and OUTPUT_FOLDER/Demo/Demo.zks, and makes Resources/ and
// Bundled/Plugins/. The engine must not look at the user's folders meanwhile: run it with
// ZONOSCRIBE_APP_DIR and ZONOSCRIBE_USER_DIR pointing at folders of the build.
#include <cairo-pdf.h>
#include <cairo.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/start/WKLibStart.h"
#include "graphics/geometry/ZGGeometry.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"

namespace fs = std::filesystem;

namespace {

// One PDF to typeset: its file name, its heading and its body. The strings are borrowed pointers,
// so they must outlive the table; the literals below do.
struct Document {
    const char* fileName;
    const char* title;
    // One printed line per entry, drawn as it stands with no wrapping, so a long text has to be
    // broken by hand. An empty entry leaves a blank line.
    std::vector<const char*> lines;
};

// The main function writes every entry of this table, so a further document needs only a further
// entry here.
const Document kDocuments[] = {
    {"Zonoscribe.pdf",
     "Zonoscribe",
     {"Zonoscribe turns recorded sounds into graphic scores, called Zonograms.",
      "",
      "A Zonogram places a sound on a time axis, with layers of markers and",
      "symbols in front of it that you draw, move, resize, rotate, group, name",
      "and colour. Its background layers, for pictures of the sound such as a",
      "sonogram or a waveform, stay empty until a plug-in brings them.",
      "",
      "Getting started",
      "  1. Choose File > New Zonogram (Ctrl+N) and pick a sound file.",
      "  2. Ctrl+click in the time ruler to play from that time; Space stops,",
      "     and plays again from the play time.",
      "  3. Click a model in the libraries rubric (F5), take the pencil tool and",
      "     drag in the view, or drag a model onto the symbols layer.",
      "  4. Save the Zonogram; export it as pictures, a movie or XML.",
      "",
      "Libraries hold folders of model symbols and markers; the default library",
      "\"Repertoires\" is placed in your Libraries folder at the first start."}},
    {"LicenceUtilisation.pdf",
     "Licence d'utilisation",
     {"Zonoscribe est fourni tel quel, sans garantie d'aucune sorte.",
      "",
      "Vous pouvez l'utiliser pour analyser, annoter et publier vos propres",
      "enregistrements et ceux dont vous avez le droit de vous servir.",
      "",
      "Les partitions graphiques que vous produisez vous appartiennent."}},
    {"LicenseAgreement.pdf",
     "License Agreement",
     {"Zonoscribe is provided as is, without warranty of any kind.",
      "",
      "You may use it to analyse, annotate and publish your own recordings",
      "and those you have the right to use.",
      "",
      "The graphic scores you make with it are yours."}},
    {"Lisez-Moi.pdf",
     "Lisez-moi",
     {"Zonoscribe transforme des sons enregistres en partitions graphiques.",
      "",
      "Pour commencer : Nouveau Zonogramme, puis choisissez un fichier son.",
      "La rubrique du lecteur joue le son ; les bibliotheques fournissent",
      "des symboles que l'on glisse sur la partition."}},
};

// Typesets one document on a single page. Cairo keeps an error in the surface and the context and
// turns later calls into no-ops, so a path that cannot be opened needs no check here and shows up
// in the status read at the end.
bool WritePdf(const fs::path& path, const Document& document) {
    constexpr double kWidth = 595.0;  // A4 in points
    constexpr double kHeight = 842.0;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 22.0);
    cairo_move_to(cr, 60.0, 90.0);
    cairo_show_text(cr, document.title);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11.0);
    // Baseline of the first body line. At 17 points a line, the 42nd baseline falls at 130 + 41 ×
    // 17 = 827, the last one inside the 842-point page; no second page is ever started.
    double y = 130.0;
    for (const char* line : document.lines) {
        // Showing a text leaves the current point at its end, so each line has to be placed anew.
        cairo_move_to(cr, 60.0, y);
        cairo_show_text(cr, line);
        y += 17.0;
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing writes out the rest of the file. The status must be read after it, to catch a late
    // write error, and before the surface is destroyed.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Writes eight seconds of mono 16-bit sound. False means that the file could not be opened, fully
// written or closed.
bool WriteTone(const fs::path& path) {
    constexpr int kRate = 44100;
    constexpr int kSeconds = 8;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // 44100 × 8 = 352800 samples; with one channel, samples and frames are the same count.
    std::vector<float> samples(kRate * kSeconds);
    // A slow glide with a beat, so that the pictures of the sound show something.
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The phase is summed step by step so that the pitch really goes from 220 Hz to 330 Hz.
        // Taking the sine of 2π × frequency × t instead would make it rise twice as fast, to 440
        // Hz at the end.
        phase += 2.0 * M_PI * (220.0 + 110.0 * t / kSeconds) / kRate;
        // The slow factor moves between 0.2 and 1.0, so the peak level stays between 0.08 and 0.4,
        // well inside the ±1 range that 16-bit samples can hold.
        samples[i] = static_cast<float>(0.4 * std::sin(phase) * (0.6 + 0.4 * std::sin(2.0 * t)));
    }
    const auto frames = static_cast<sf_count_t>(samples.size());
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    // The close comes first in the condition so that it also runs after a short write.
    return sf_close(file) == 0 && written;
}

// A few symbols of the bundled plug-ins' classes over the demo's tone, so that the demo shows what
// a Zonogram is for; none when the plug-ins are not there.
int AddDemoSymbols(WKDocument* score) {
    ZKNode* layer = nullptr;
    // Keeps the first symbol layer met; the null test on the layer makes later ones pass
    // unnoticed.
    for (ZKNode* node : score->Tree()->Nodes()) {
        if (layer == nullptr && node->Object() != nullptr &&
            node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class()))
            layer = node;
    }
    // Having no symbol layer counts as success: the demo is then saved without symbols.
    if (layer == nullptr) return 0;
    ZKClassArray classes;
    ZKClass::GetClassCollection(&classes, ZKObjectSymbol::_Class(), kZKClassFlagPlugin);
    // Finds a collected class by its exact user name, or gives null.
    const auto classNamed = [&classes](const char* name) -> const ZKClass* {
        for (const ZKClass* cls : classes) {
            if (cls->UserName() == ZKString(name)) return cls;
        }
        return nullptr;
    };
    // A symbol's class and its place, as a time span in seconds and a frequency span in hertz.
    struct Placed {
        const char* className;
        double seconds0, seconds1, hertz0, hertz1;
    };
    // The spans follow one another without overlapping and end at 6.2 s, within the eight seconds
    // of the tone.
    const Placed placed[] = {{"Rectangle", 0.4, 1.6, 2000.0, 9000.0},
                             {"Spiral", 1.9, 3.1, 7000.0, 17000.0},
                             {"Rectangle", 3.4, 4.4, 9000.0, 15500.0},
                             {"Spiral", 5.0, 6.2, 3000.0, 12000.0}};
    for (const Placed& p : placed) {
        const ZKClass* cls = classNamed(p.className);
        // A missing class drops only its own symbols; the others are still placed.
        if (cls == nullptr) continue;
        ZKObject* symbol = ZKNew<ZKObject>(cls->ClassID(), "-default");
        if (symbol == nullptr) continue;
        // The rectangle takes time horizontally and frequency vertically, each converted to map
        // units: start, low, end, high.
        ZKObjectShape::SetMapBounds(
            symbol, ZGRect{p.seconds0 * kZGSecondToMapUnit, p.hertz0 * kZGHertzToMapUnit,
                           p.seconds1 * kZGSecondToMapUnit, p.hertz1 * kZGHertzToMapUnit});
        // The first error ends the work. Symbols already added stay in the document, but the
        // caller then does not save it.
        if (const int err = score->TreeHandler().DoEasyAddNewObject(&symbol, layer->Object(),
                                                                    kZKLinkModeLastChild))
            return err;
    }
    return 0;
}

// Returns the exit code 1, so that a caller can report and leave in one statement.
int Fail(const char* what) {
    std::fprintf(stderr, "zono_make_bundled: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: zono_make_bundled OUTPUT_FOLDER");
    // Made absolute because the demo Score is given the path of its sound file, which should not
    // hang on the current folder.
    const fs::path out = fs::absolute(argv[1]);
    const fs::path archives = out / "Bundled" / "Archives";
    const fs::path demo = out / "Demo";
    std::error_code ec;
    for (const fs::path& folder : {out / "Resources", out / "Bundled" / "Plugins", archives, demo}) {
        // Folders that already exist are no error, so the tool can be run again on the same
        // output.
        fs::create_directories(folder, ec);
        if (ec) return Fail("cannot make the folders");
    }
    for (const Document& document : kDocuments) {
        if (!WritePdf(archives / document.fileName, document)) return Fail(document.fileName);
    }
    if (!WriteTone(demo / "Demo.wav")) return Fail("Demo.wav");

    if (WKLibStart::Initialize(false) != 0) return Fail("the engine did not start");
    int status = WKLibStart::LoadPlugins();
    if (status == 0) {
        // The library lives in its own block, so it is destroyed before the Score is made; the
        // Score likewise goes before the engine is terminated.
        WKDocument library(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        bool cancelled = false;
        status = WKLibStart::BuildTreeOfDefaultShapes(&library);
        if (status == 0) {
            // A later build runs the tool again over what it wrote before.
            status = library.DoDocumentSaveAs(ZKFilePath((archives / "Repertoires.zkl").string()),
                                              kWKDocOpReplaceFile, &cancelled);
        }
    }
    if (status == 0) {
        WKDocument score(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered);
        bool cancelled = false;
        status = score.OnDocumentNew(ZKString("Demo"), 0, true);
        // The sound is set before the save, so that the saved Score has it.
        if (status == 0) score.Prefs().SetSoundFilePath(ZKFilePath((demo / "Demo.wav").string()));
        if (status == 0) status = AddDemoSymbols(&score);
        if (status == 0) {
            status = score.DoDocumentSaveAs(ZKFilePath((demo / "Demo.zks").string()),
                                            kWKDocOpReplaceFile, &cancelled);
        }
    }
    // Reached whether or not the steps above succeeded: a non-zero status only skips the remaining
    // ones.
    WKLibStart::Terminate();
    return status == 0 ? 0 : Fail("the library or the demo Score could not be saved");
}
