/*
 * Names the component after its rubric and joins manager visibility with its own.
 */
#include "app/rubrics/CRubricBase.h"

CRubricBase::CRubricBase(const juce::String& title, int number) : fTitle(title), fNumber(number) {
    setName(title);
}

bool CRubricBase::IsRubricVisible() const {
    return CRubrics::sShared.IsVisible(fNumber) && isVisible();
}
