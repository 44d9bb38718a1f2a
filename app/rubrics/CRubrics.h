#pragma once

#include <juce_core/juce_core.h>

#include "tree/selections/ZKTreeSel.h"

// The width of both rubric windows, the height of the player's, and the header and footer bars
// of the rubrics in the second window.
inline constexpr int kCRubricGlobalWidth = 252;
inline constexpr int kCRubricPlayerHeight = 155;
inline constexpr int kCRubricHeaderHeight = 33;
inline constexpr int kCRubricFooterHeight = 31;

class CRubricBase;
class CRubricWindow;
class WKDocument;

// One window of rubrics as the rubrics' manager sees it: it shows one of its rubrics at a time,
// known by the number of the command that shows it, and hides itself while the manager holds
// the windows.
class CRubricWindowPort {
public:
    virtual ~CRubricWindowPort() = default;
    virtual bool IsRubricVisible(int number) const = 0;
    virtual void SetRubricVisible(int number, bool show) = 0;
    virtual void HoldVisibility() = 0;
    virtual void RestoreVisibility() = 0;
};

// One rubric as the refresh requests reach it: the request only sets a flag that the rubric's
// next idle call works off.
class CRubricRefreshPort {
public:
    virtual ~CRubricRefreshPort() = default;
    virtual void NotifyForceRefresh() = 0;
    // The libraries rubric's current shape model; the others answer the null selection.
    virtual ZKTreeSel GetCurrentShapeModel() const { return kZKNullTreeSel; }
    // The document is closing (closing true) or no longer to be followed: drop at once every
    // pointer into it, its windows and its player [nothing].
    virtual void NotifyDropFollowed(const WKDocument* document, bool closing) {
        (void)document;
        (void)closing;
    }
};

// The floating rubrics of the application, known by the numbers of their commands: 8225 the
// player, 8226 the inspector, 8227 the navigation, 8228 the libraries. The manager shows and hides
// them over its list of rubric windows, hides every window while something needs the whole screen
// (nested holds: only the first hold and the last restore touch the windows), and passes refresh
// requests on to the rubrics that exist. One instance, sShared. Main thread only.
class CRubrics {
public:
    static constexpr int kPlayer = 8225;
    static constexpr int kInspector = 8226;
    static constexpr int kNavigation = 8227;
    static constexpr int kLibraries = 8228;

    static CRubrics sShared;

    // Builds the two rubric windows at the right edge of the screen and their rubrics: the
    // player alone in the first, the inspector, the navigation and the libraries in the second,
    // which then shows the libraries. Nothing when the windows exist.
    void Initialize();
    // Deletes the windows built by Initialize, the last first, with their rubrics, and forgets
    // the rubrics: refresh requests and the shape model are harmless afterwards.
    void Terminate();
    // The windows built by Initialize (null outside 0..count-1), and the rubric of that number
    // among them (null when none).
    int GetOwnedWindowCount() const { return fOwnedWindows.size(); }
    CRubricWindow* GetOwnedWindow(int index) const;
    CRubricBase* FindRubric(int number) const;

    // The windows, in the order their rubrics were built; not owned here, and each must leave
    // the list before it is deleted.
    void AddRubricWindow(CRubricWindowPort* window);
    void RemoveRubricWindow(CRubricWindowPort* window);
    int GetRubricWindowCount() const { return fWindows.size(); }
    // The rubrics that take refresh requests (null: none); not owned.
    void SetRubrics(CRubricRefreshPort* player, CRubricRefreshPort* inspector,
                    CRubricRefreshPort* navigation, CRubricRefreshPort* libraries);

    // Ignored during a hold; only the window that holds the rubric acts.
    void SetVisible(int number, bool show);
    // False during a hold.
    bool IsVisible(int number) const;
    void ToggleVisible(int number);
    // The new hold count.
    int HoldVisibility();
    void RestoreVisibility();
    int GetHoldCount() const { return fHoldCount; }

    void NotifyRefreshPlayer();
    // The inspector's, then the navigation's.
    void NotifyRefreshInspector();
    void NotifyRefreshLibraries();
    // The null selection without a libraries rubric.
    ZKTreeSel GetCurrentShapeModel() const;
    // Every rubric drops at once what it follows of that document; a closing document calls it
    // before its window and tree go.
    void NotifyDropFollowed(const WKDocument* document, bool closing);

private:
    juce::Array<CRubricWindowPort*> fWindows;
    juce::Array<CRubricWindow*> fOwnedWindows;
    int fHoldCount = 0;
    CRubricRefreshPort* fPlayer = nullptr;
    CRubricRefreshPort* fInspector = nullptr;
    CRubricRefreshPort* fNavigation = nullptr;
    CRubricRefreshPort* fLibraries = nullptr;
};
