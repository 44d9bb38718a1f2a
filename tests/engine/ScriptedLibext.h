#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerLibext.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/prefs/WKPrefs.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/sound/ProviderFixtures.h"
#include "tree/selections/ZKTreePasteboard.h"

// An engine document that notes what the commands ask of it and does the engine's work, except
// where the test scripts a cancel.
class ScriptedDocument : public WKDocument {
public:
    ScriptedDocument(uint32_t type, uint32_t flags) : WKDocument(type, flags) {}

    int DoDocumentSaveAs(const ZKFilePath& path, unsigned int flags, bool* canceled) override {
        writes.push_back({path.c_str(), flags});
        return WKDocument::DoDocumentSaveAs(path, flags, canceled);
    }
    int DoDocumentExport(const ZKFilePath& path, unsigned int flags,
                         bool* canceled) const override {
        writes.push_back({path.c_str(), flags});
        return WKDocument::DoDocumentExport(path, flags, canceled);
    }
    int DoDocumentSave(unsigned int flags, bool* canceled) override {
        if (cancelSave) {
            *canceled = true;
            return 0;
        }
        return WKDocument::DoDocumentSave(flags, canceled);
    }
    int DoDocumentClose(unsigned int flags, bool* canceled) override {
        if (cancelClose) {
            *canceled = true;
            return 0;
        }
        // As an application's close does with unsaved changes: save, and stay open when that
        // fails.
        if (saveOnClose && IsModified()) {
            if (const int err = DoDocumentSave(flags, canceled)) return err;
        }
        return WKDocument::DoDocumentClose(flags, canceled);
    }
    void DoDocumentActivate() override { ++activations; }

    struct Write {
        std::string path;
        unsigned int flags;
    };
    mutable std::vector<Write> writes;
    bool cancelSave = false;
    bool cancelClose = false;
    bool saveOnClose = false;
    int activations = 0;
};

// An application interface whose every answer the test scripts and whose every question it
// notes. Its documents are ScriptedDocuments, or none when noDocuments is set.
class ScriptedLibext : public WKGandlerLibext {
public:
    struct NewCall {
        unsigned int type;
        unsigned int flags;
    };
    struct Dialog {
        std::string title;
        bool multiple;
        // The sound a readable sound was asked for in place of, when it was.
        std::string previous;
    };

    WKDocument* DoDocumentNew(unsigned int type, unsigned int flags) override {
        newCalls.push_back({type, flags});
        return noDocuments ? nullptr : new ScriptedDocument(type, flags);
    }
    int DoApplicationQuit(unsigned int flags, bool* refused) override {
        quitFlags.push_back(flags);
        if (refuseQuit) *refused = true;
        return quitStatus;
    }
    void DoAlertMessage(const ZKString& text) override { alerts.emplace_back(text.c_str()); }
    bool DoAlertOkCancel(const ZKString& text) override {
        questions.emplace_back(text.c_str());
        return answerOk;
    }
    WKGandlerChangedFileAnswer DoAlertSaveOverChangedFile(const WKDocument& document) override {
        changedFileQuestions.emplace_back(document.Name().c_str());
        return changedFileAnswer;
    }
    bool DoDialogOpenSoundFiles(ZKFilePathArray* paths, const ZKString& title,
                                bool multiple) override {
        dialogs.push_back({title.c_str(), multiple, {}});
        if (!chooseFiles) return false;
        *paths = chosenFiles;
        return true;
    }
    // Answers with the first of the chosen files, as the checked chooser gives one file.
    bool DoDialogChooseReadableSound(ZKFilePath* path, const ZKString& title,
                                     const ZKFilePath& previous) override {
        dialogs.push_back({title.c_str(), false, previous.c_str()});
        if (!chooseFiles || chosenFiles.empty()) return false;
        *path = chosenFiles[0];
        return true;
    }
    bool DoDialogChooseDirectory(ZKFilePath* path, const ZKString& title) override {
        dialogs.push_back({title.c_str(), false, {}});
        if (chosenFolder.empty()) return false;
        *path = chosenFolder;
        return true;
    }
    int DoDialogStandard(WKGandlerDialogID dialogID) override {
        standardDialogs.push_back(dialogID);
        return 0;
    }

    bool noDocuments = false;
    std::vector<NewCall> newCalls;
    bool refuseQuit = false;
    int quitStatus = 0;
    std::vector<unsigned int> quitFlags;
    std::vector<std::string> alerts;
    bool answerOk = true;
    std::vector<std::string> questions;
    WKGandlerChangedFileAnswer changedFileAnswer = kWKChangedFileCancel;
    // The names of the documents whose changed file was asked about.
    std::vector<std::string> changedFileQuestions;
    bool chooseFiles = false;
    ZKFilePathArray chosenFiles;
    std::string chosenFolder;
    std::vector<Dialog> dialogs;
    std::vector<WKGandlerDialogID> standardDialogs;
};

// The frame of the document, application and sound commands' tests: the document manager as the
// commands' source of documents, the command log at level 1 captured, the documents' base folder a
// fresh folder, sounds loaded on the calling thread, and at the end no document, no sound, an empty
// pasteboard and the engine's own application interface again.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Other tests of the program stand in for the document manager and leave none installed.
        WKGandlerDocumentSource::Install(&WKDocumentMgr::sShared);
        gWKPrefs->SetInternalVerboseLevel(1);
        WKDocumentMgr::sShared.SetDocumentsBasePath(ZKFilePath(folder.Path()));
        WKSoundSettings::sShared.SetRealTime(false);
        WKProviderMgr::sShared.RemoveAllProviders();
        log.Take();
    }
    void TearDown() override {
        WKDocumentMgr::sShared.CloseAllDocuments();
        WKDocumentMgr::sShared.SetDocumentsBasePath(ZKFilePath());
        WKProviderMgr::sShared.RemoveAllProviders();
        ZKTreePasteboard::sShared.Clear();
        WKGandler::sShared.SetWKLibExtendedFunctions(nullptr);
        gWKPrefs->SetInternalVerboseLevel(fSavedLevel);
    }

    WKGandler& gandler() { return WKGandler::sShared; }
    // Installs a scripted application interface, which the executor owns.
    ScriptedLibext& Script() {
        auto libext = std::make_unique<ScriptedLibext>();
        ScriptedLibext& script = *libext;
        gandler().SetWKLibExtendedFunctions(std::move(libext));
        return script;
    }
    static std::vector<WKDocumentID> DocumentIDs() {
        return WKDocumentMgr::sShared.GetDocumentIDs();
    }
    static WKDocument* Active() { return WKDocumentMgr::sShared.ActiveDocument(); }

    TestFolder folder;
    LogCapture log;
    ProviderSettings settings;

private:
    const unsigned int fSavedLevel = gWKPrefs->Values().Internal_VerboseLevel;
};
