#include "export/ZKScoxpMgr.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpParam.h"
#include "kernel/files/ZKFile.h"
#include "kernel/text/ZKStringEncoding.h"
#include "kernel/text/ZKStringForms.h"
#include "objects/plugin/WKServices.h"

namespace {

constexpr int kOverlapDecimals = 5;

void AppendUTF8(std::string* out, char32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Mac Roman reaches no further than the basic plane.
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Fixed(double value) {
    // std::to_chars ignores the locale: "." whatever the user's settings.
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, kOverlapDecimals);
    if (result.ec != std::errc()) return "0.00000";
    return std::string(text, result.ptr);
}

std::string Integer(long long value) {
    return std::to_string(value);
}

std::string RelativePath(const char* folder, const ZKString& name) {
    return std::string(folder) + "/" + name.c_str();
}

}  // namespace

// The base interface.

bool ZKScoxpMgrLibext::ExecuteTool(const ZKFilePath&, const ZKString&, const ZKString&) {
    return false;
}
bool ZKScoxpMgrLibext::DoDialogExportSetup(ZKScoxpParam*, const ZKGUICaller*) {
    return false;
}
bool ZKScoxpMgrLibext::DoDialogExportPageSetup(const ZKGUICaller*) {
    return false;
}
bool ZKScoxpMgrLibext::DoDialogExportPrintAndPrint(const ZKScoxpParam&, bool*,
                                                   const ZKGUICaller*) {
    return false;
}
void ZKScoxpMgrLibext::DoWindowProgressShow(const ZKString&) {}
void ZKScoxpMgrLibext::DoWindowProgressSetMessage(const ZKString&) {}
void ZKScoxpMgrLibext::DoWindowProgressSetProgress(double) {}
void ZKScoxpMgrLibext::DoWindowProgressSimulateProgress(double) {}
void ZKScoxpMgrLibext::DoWindowProgressSimulateWait(double) {}
void ZKScoxpMgrLibext::DoWindowProgressSetIndeterminate() {}
void ZKScoxpMgrLibext::DoWindowProgressHide() {}
bool ZKScoxpMgrLibext::DoAlertAskStopProcesses(const ZKGUICaller*) {
    return false;
}
void ZKScoxpMgrLibext::DoAlertConclusion(const ZKString&, int) {}

// The manager.

ZKScoxpMgr ZKScoxpMgr::sShared;

ZKScoxpMgr::ZKScoxpMgr() : fLibext(std::make_unique<ZKScoxpMgrLibext>()) {}

ZKScoxpMgr::~ZKScoxpMgr() = default;

void ZKScoxpMgr::SetZKLibExtendedFunctions(std::unique_ptr<ZKScoxpMgrLibext> libext) {
    fLibext = libext != nullptr ? std::move(libext) : std::make_unique<ZKScoxpMgrLibext>();
}

ZKFilePath ZKScoxpMgr::ComputeSoundFilePath(const ZKScoxpParam& param, const ZKFilePath& soundDir,
                                            bool allowSilence) {
    ZKFilePath path = soundDir;
    if (param.InputSoundUsed()) {
        path.SetFileName(kZKScoxpSoundFileName);
        path.SetExtension(param.MovieSndType().FileExtension());
    } else if (allowSilence) {
        path.SetFileName(kZKScoxpSilenceFileName);
        path.SetExtension(kZKScoxpSoundTypeMP3.FileExtension());
    } else {
        path.Clear();
    }
    return path;
}

std::string ZKScoxpMgr::EscapeHtmlText(const ZKString& text) {
    std::string out;
    out.reserve(text.Length());
    for (const char byte : text.view()) {
        switch (byte) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: AppendUTF8(&out, ZKMacRomanToUnicode(static_cast<unsigned char>(byte)));
        }
    }
    return out;
}

std::string ZKScoxpMgr::FillMovieTemplate(std::string_view pageTemplate,
                                          const ZKScoxpParam& param,
                                          const ZKFilePath& soundFile) {
    char colour[16];
    strSetasZGColorHex(colour, param.CursorColor(), false);
    const ZGSize size = param.ImageCtxSize();
    const struct {
        std::string_view name;
        std::string value;
    } values[] = {
        {"$_DocumentTitle", EscapeHtmlText(param.ExportTitle())},
        {"$_SoundFilePath", RelativePath(kZKScoxpHtmlSoundDirName, soundFile.FileName())},
        {"$_ImageFilePath", RelativePath(kZKScoxpHtmlImagesDirName, kZKScoxpImageFileName)},
        {"$_ImageFileExt", param.MovieImgType().FileExtension().c_str()},
        {"$_ImageWidth", Integer(static_cast<int>(size.width))},
        {"$_ImageHeight", Integer(static_cast<int>(size.height))},
        {"$_RulebarHeight", Integer(static_cast<int>(kZKScoxpRulebarThickness))},
        {"$_PageCount", Integer(param.PageCount())},
        {"$_PageDuration", Fixed(param.PageDuration())},
        {"$_PageOverlap", Fixed(param.PageOverlap(true))},
        {"$_OptionFlags", Integer(param.OptionFlagsForExternals())},
        {"$_CursorColor", colour},
    };
    std::string page;
    page.reserve(pageTemplate.size());
    size_t position = 0;
    while (position < pageTemplate.size()) {
        const size_t next = pageTemplate.find("$_", position);
        if (next == std::string_view::npos) break;
        page.append(pageTemplate.substr(position, next - position));
        const std::string_view rest = pageTemplate.substr(next);
        const auto* found = std::find_if(std::begin(values), std::end(values),
                                         [&](const auto& v) { return rest.starts_with(v.name); });
        if (found != std::end(values)) {
            page += found->value;
            position = next + found->name.size();
        } else {
            page += "$_";
            position = next + 2;
        }
    }
    if (position < pageTemplate.size()) page.append(pageTemplate.substr(position));
    return page;
}

int ZKScoxpMgr::BuildAndSaveMovieHTML5(const ZKScoxpParam& param, const ZKFilePath& movieDir,
                                       const ZKFilePath& soundFile) {
    const ZKFilePath templatePath =
        WKGetStandardFilePath(kWKStdPathResources, kZKScoxpHtmlTemplateFileName);
    ZKFilePath pagePath = movieDir;
    pagePath.SetFileName(kZKScoxpHtmlHomeFileName);
    ZKString pageTemplate;
    if (templatePath.IsEmpty() || ZKFileLoadContentToString(templatePath, &pageTemplate) != 0) {
        return kZKScoxpErrHtmlTemplate;
    }
    const ZKString page(FillMovieTemplate(pageTemplate.view(), param, soundFile));
    if (ZKFileSaveContentOfString(pagePath, page) != 0) return kZKScoxpErrHtmlSave;
    return 0;
}
