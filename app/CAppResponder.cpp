/*
 * Stands in front of another responder and forwards each question to it, after raising a counter
 * and taking the splash screen down. The counter falls when the forwarded call returns, so
 * IsAsking() spans the whole question. Beep() is forwarded without either step.
 */
#include "app/CAppResponder.h"

#include "app/CAppSplashScreen.h"

// fNext must be read before this object installs itself: otherwise JCGetResponder() would give
// this object, and its questions would forward to itself without end.
CAppResponder::CAppResponder(JCResponder* next)
    : fNext(next != nullptr ? *next : JCGetResponder()), fReplaced(JCSetResponder(this)) {}

CAppResponder::~CAppResponder() {
    if (&JCGetResponder() == this) JCSetResponder(fReplaced);
}

JCResponder& CAppResponder::Next() {
    // The splash screen stays on top of every window: an alert under it could not be read.
    CAppHideSplashScreen();
    return fNext;
}

int CAppResponder::RunDialog(juce::DialogWindow::LaunchOptions& options) {
    // An alert raised while a dialog runs takes the count from 1 to 2 and back to 1, so the dialog
    // still counts.
    const Asking asking(fAsking);
    return Next().RunDialog(options);
}

int CAppResponder::Alert(const JCAlertQuestion& question) {
    const Asking asking(fAsking);
    return Next().Alert(question);
}

bool CAppResponder::SaveFile(const JCFileQuestion& question, juce::File* chosen) {
    const Asking asking(fAsking);
    return Next().SaveFile(question, chosen);
}

bool CAppResponder::OpenFiles(const JCFileQuestion& question, juce::Array<juce::File>* chosen) {
    const Asking asking(fAsking);
    return Next().OpenFiles(question, chosen);
}

bool CAppResponder::SaveFolder(const JCFileQuestion& question, juce::File* chosen) {
    const Asking asking(fAsking);
    return Next().SaveFolder(question, chosen);
}

bool CAppResponder::ChooseFolder(const JCFileQuestion& question, juce::File* chosen) {
    const Asking asking(fAsking);
    return Next().ChooseFolder(question, chosen);
}

int CAppResponder::ShowPopupMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options) {
    const Asking asking(fAsking);
    return Next().ShowPopupMenu(menu, options);
}

void CAppResponder::Beep() {
    // A beep asks nothing: the splash screen may stay.
    fNext.Beep();
}
