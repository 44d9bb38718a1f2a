/*
 * Turns a resource name into a picture by way of a kernel path, and dresses buttons with the
 * result, a failed lookup's null image being harmless there.
 */
#include "widgets/conversions/JCConversionsGui.h"

#include "kernel/files/ZKFileUtils.h"
#include "kernel/files/ZKSystemPath.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "widgets/conversions/JCConversions.h"

const juce::Point<int> kJCNullPoint;
const juce::Rectangle<int> kJCNullRect;

juce::Image JCGetImageFromResources(const juce::String& name) {
    const ZKString kernelName = JC2ZKString(name);
    const ZKFilePath path = ZKFilePathOfApplicationResource(kernelName);
    juce::Image image;
    // An absent file leaves the image null, so it shares the error branch below with one that JUCE
    // can't decode.
    if (ZKFileUtils::FileExists(path)) image = juce::ImageCache::getFromFile(ZK2JCFilePath(path));
    if (!image.isValid()) {
        ZKLogError(kZKErrResourceNotFound, "Can't find resource \"%s\"", kernelName.c_str());
        return {};
    }
    return image;
}

void JCSetupImageButtonStandard(juce::ImageButton& button, const juce::Image& image) {
    if (!image.isValid()) return;
    // The leading false keeps the button's present size; the final 0 threshold lets transparent
    // pixels take clicks too.
    button.setImages(false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, 1.0f,
                     juce::Colours::transparentBlack, image, 0.5f, juce::Colours::transparentBlack,
                     0.0f);
}
