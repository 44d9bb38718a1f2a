/*
 * Offers the listed sample rates in a combo box, with the position in the shared list serving as
 * item id. Position 0 holds the "no rate" value and is never added as an item, which matches
 * JUCE's id 0 for nothing selected.
 */
#include "widgets/controls/JCBoxSampleRate.h"

#include "kernel/system/ZKSys.h"

const std::vector<double>& JCBoxSampleRate::sSampleRates() {
    static const std::vector<double> rates = [] {
        std::vector<double> list;
        list.push_back(kSampleRates[0]);
        for (int i = 1; kSampleRates[i] != 0.0; ++i) list.push_back(kSampleRates[i]);
        return list;
    }();
    return rates;
}

JCBoxSampleRate::JCBoxSampleRate() {
    const std::vector<double>& rates = sSampleRates();
    for (size_t id = 1; id < rates.size(); ++id) {
        addItem(juce::String::formatted("%.0lf Hz", rates[id]), static_cast<int>(id));
    }
}

void JCBoxSampleRate::setSampleRate(double rate, juce::NotificationType notification) {
    const std::vector<double>& rates = sSampleRates();
    unsigned int index = 0;
    // For 46000 the distances are 1900 to 44100 and 2000 to 48000, so 44100 is selected. A rate
    // nearest to the −1 entry yields index 0, which clears the selection.
    arh::findNearest(rate, rates.data(), static_cast<unsigned int>(rates.size()), &index);
    setSelectedId(index < rates.size() ? static_cast<int>(index) : 0, notification);
}

double JCBoxSampleRate::getSampleRate() const {
    const std::vector<double>& rates = sSampleRates();
    const int id = getSelectedId();
    return id >= 1 && static_cast<size_t>(id) < rates.size() ? rates[static_cast<size_t>(id)]
                                                             : rates[0];
}
