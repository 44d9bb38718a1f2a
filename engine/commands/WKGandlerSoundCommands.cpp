// The executor's sound commands: loading sound files into memory, pointing a loaded sound at
// another file, finding lost sound files in a folder tree and releasing the sounds that nothing
// uses. They work on the provider manager, whatever the parameter's document; every open Score
// over a sound pointed at another file takes that file.

#include <initializer_list>
#include <vector>

#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/env/WKEngineStatus.h"
#include "kernel/system/ZKLog.h"
#include "objects/plugin/WKServices.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProviderMgr.h"
#include "tree/selections/ZKTreePasteboard.h"

namespace {

int RefuseUndefinedParameter(const char* name) {
    return ZKLogError(kWKErrUndefinedParameter, "Undefined parameter <%s>", name);
}

// The translated text with its conversions ("%s", "%u", "%d") filled in order by the values.
// The translation comes from a language file: it is filled in, never used as a printf format,
// so that no translation can make the program read arguments it was not given.
ZKString LocaleText(const char* text, std::initializer_list<ZKString> values) {
    const ZKString translated(WKLocaleGetString(text));
    ZKString filled;
    auto value = values.begin();
    const char* at = translated.c_str();
    while (*at != '\0') {
        const bool conversion = at[0] == '%' && (at[1] == 's' || at[1] == 'u' || at[1] == 'd');
        if (conversion && value != values.end()) {
            filled += *value++;
            at += 2;
        } else {
            filled.Append(at++, 1);
        }
    }
    return filled;
}

ZKString NumberText(unsigned long long n) {
    ZKString text;
    text.Appendf("%llu", n);
    return text;
}

// The paths of "SoundPaths", or else of "SoundPath"; false when neither is there.
bool SoundPathsOption(const WKGandlerParam& param, ZKFilePathArray* paths) {
    if (param.GetOptionAsZKFilePathArray("SoundPaths", paths)) return true;
    ZKFilePath path;
    if (!param.GetOptionAsZKFilePath("SoundPath", &path)) return false;
    paths->assign(1, path);
    return true;
}

void RemoveEmptyPaths(ZKFilePathArray* paths) {
    std::erase_if(*paths, [](const ZKFilePath& path) { return path.IsEmpty(); });
}

// An open Score and the sound it plays, as they were before sounds were pointed at other files.
struct BoundScore {
    WKDocument* document;
    WKProviderID provider;
    ZKFilePath path;
};

std::vector<BoundScore> GrabBoundScores() {
    std::vector<BoundScore> bound;
    for (WKDocument* document : WKDocumentMgr::sShared.Documents()) {
        const WKAudioSource* source = document->AudioSource();
        const WKProvider* provider =
            source != nullptr ? source->Player().GetAttachedProvider() : nullptr;
        if (provider != nullptr) {
            bound.push_back({document, provider->GetID(), provider->GetFilePath()});
        }
    }
    return bound;
}

// A sound pointed at another file is that file for every Score over it, as if each user had
// chosen it there: a Score that kept the old path would play and save a sound that is gone.
void FollowRepointedSounds(const std::vector<BoundScore>& bound) {
    for (const BoundScore& score : bound) {
        const WKProvider* provider = WKProviderMgr::sShared.GetProviderByID(score.provider);
        if (provider != nullptr && !(provider->GetFilePath() == score.path)) {
            score.document->TakeSoundFile(provider->GetFilePath());
        }
    }
}

}  // namespace

int WKGandler::DoCmd_ApplicationLoadSounds(WKGandlerParam& param, bool interactive) {
    ZKFilePathArray paths;
    bool given = SoundPathsOption(param, &paths);
    if (!given && interactive) {
        if (!Libext().DoDialogOpenSoundFiles(&paths, LocaleText("Load Sound-Files", {}), true)) {
            return 0;
        }
        given = true;
    }
    RemoveEmptyPaths(&paths);
    for (const ZKFilePath& path : paths) {
        VerboseCommand("Application LoadSound:\"%s\"", path.FileName().c_str());
    }
    int status = 0;
    if (!given || paths.empty()) {
        status = RefuseUndefinedParameter("SoundPath or SoundPaths");
    } else {
        for (const ZKFilePath& path : paths) WKProviderMgr::sShared.RegisterProvider(path);
        WKProviderMgr::sShared.LoadAllProvidersSoundFile(kWKLoadModeNow);
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int WKGandler::DoCmd_ApplicationReplaceSound(WKGandlerParam& param, bool interactive) {
    ZKFilePath oldPath;
    ZKFilePath newPath;
    const bool oldGiven = param.GetOptionAsZKFilePath("OldPath", &oldPath);
    bool newGiven = param.GetOptionAsZKFilePath("SoundPath", &newPath);
    if (interactive && !newGiven) {
        // Without a sound to replace there is nothing to ask for: the command then fails below.
        if (const WKProvider* provider = WKProviderMgr::sShared.GetProviderByPath(oldPath, true)) {
            const ZKString title = LocaleText("Replace Sound <%s>", {provider->GetName()});
            if (!Libext().DoDialogChooseReadableSound(&newPath, title, provider->GetFilePath())) {
                return 0;
            }
            newGiven = !newPath.IsEmpty();
        }
    }
    VerboseCommand("Application ReplaceSound:\"%s\" By:\"%s\"", oldPath.FileName().c_str(),
                   newPath.FileName().c_str());
    int status = 0;
    if (!oldGiven) {
        status = RefuseUndefinedParameter("OldPath");
    } else if (!newGiven) {
        status = RefuseUndefinedParameter("SoundPath");
    } else if (oldPath.IsEmpty()) {
        status = RefuseUndefinedParameter("OldPath");
    } else if (newPath.IsEmpty()) {
        status = RefuseUndefinedParameter("SoundPath");
    } else {
        const std::vector<BoundScore> bound = GrabBoundScores();
        status = WKProviderMgr::sShared.ReplaceSoundProvider(oldPath, newPath, true);
        FollowRepointedSounds(bound);
        WKProviderMgr::sShared.LoadAllProvidersSoundFile(kWKLoadModeNow);
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int WKGandler::DoCmd_ApplicationRetrieveLostSounds(WKGandlerParam& param, bool interactive) {
    WKProviderMgr& providers = WKProviderMgr::sShared;
    if (providers.GetTotalLostSoundCount() == 0) return 0;
    ZKFilePath folder;
    param.GetOptionAsZKFilePath("BasePath", &folder);
    if (interactive && folder.IsEmpty() &&
        !Libext().DoDialogChooseDirectory(
            &folder, LocaleText("Choose Directory to Retrieve Lost Sounds", {}))) {
        return 0;
    }
    VerboseCommand("Application RetrieveLostSounds From:\"%s\"", folder.c_str());
    if (folder.IsEmpty()) {
        const int status = RefuseUndefinedParameter("BasePath");
        VerboseResult(status, false, nullptr);
        return status;
    }
    uint32_t lost = 0;
    uint32_t retrieved = 0;
    uint32_t weak = 0;
    uint32_t duplicates = 0;
    const std::vector<BoundScore> bound = GrabBoundScores();
    // Sounds whose documents recorded no description are found by their file name alone.
    const int status =
        providers.RetrieveAllLostSounds(folder, true, &lost, &retrieved, &weak, &duplicates);
    FollowRepointedSounds(bound);
    providers.LoadAllProvidersSoundFile(kWKLoadModeNow);
    if (interactive) {
        ZKString message;
        if (retrieved == 0) {
            message = LocaleText("Can't retrieved any sound.", {});
        } else {
            message = LocaleText("Has retrieved %u sound(s) on a total of %u.",
                                 {NumberText(retrieved), NumberText(lost)});
            if (duplicates != 0) {
                message += " ";
                message +=
                    LocaleText("%u duplicate(s) have been removed.", {NumberText(duplicates)});
            }
            if (weak != 0) {
                message += "\n\n";
                message += LocaleText(
                    "Warning: %u of those sound(s) have been identified weakly (only by their "
                    "file name).",
                    {NumberText(weak)});
            }
        }
        Libext().DoAlertMessage(message);
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int WKGandler::DoCmd_ApplicationPurgeUnusedSounds(WKGandlerParam&, bool interactive) {
    VerboseCommand("%s", "Application PurgeUnusedSounds");
    bool agreed = true;
    if (interactive) {
        ZKString question = LocaleText("Are you sure you want to release unused sounds ?", {});
        if (!ZKTreePasteboard::sShared.IsEmpty()) {
            question += "\n\n";
            question += LocaleText("By doing this, you will also empty the pasteboard.", {});
        }
        agreed = Libext().DoAlertOkCancel(question);
    }
    if (agreed) {
        // The pasteboard's objects may name sounds: they go with the sounds they would keep.
        ZKTreePasteboard::sShared.Clear();
        uint32_t count = 0;
        WKProviderMgr::sShared.RemoveUnusedProviders(&count);
        if (interactive) {
            ZKString message;
            if (count == 0) {
                message = LocaleText("No sound to release.", {});
            } else if (count == 1) {
                message = LocaleText("Has released 1 sound.", {});
            } else {
                message = LocaleText("Has released %d sounds.", {NumberText(count)});
            }
            Libext().DoAlertMessage(message);
        }
    }
    // Its verdict is the user's answer: the purge itself never fails.
    VerboseResult(0, !agreed, nullptr);
    return 0;
}
