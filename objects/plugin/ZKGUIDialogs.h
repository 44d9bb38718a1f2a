#pragma once

class ZKFilePath;
class ZKString;

// The file dialogs and the progress window of the application, as object classes reach them:
// through the service table of this image. When the table or its entry is absent (before the
// widget layer fills it) each answers as stated, without showing anything.

// The save panel with the title, limited to the extensions of types (separated by ";"),
// starting at the path. Non-zero when the user chose a file, which is then in the path; 0 (the
// path untouched) without the service.
int ZKGUIDialogSaveFile(ZKFilePath& path, const ZKString& types, const ZKString& title);
// The open panel, likewise ("bmp;gif;jpeg;jpg;png;tiff;tif" for pictures).
int ZKGUIDialogOpenFile(ZKFilePath& path, const ZKString& types, const ZKString& title);
// The application's progress window: mode 0 hides it, 1 shows it with the text, 2 sets the
// progress (the window clamps it to 0 … 1); other modes do nothing. Nothing without the service.
void ZKGUIWindowProgress(unsigned int mode, double progress, const ZKString& text);
