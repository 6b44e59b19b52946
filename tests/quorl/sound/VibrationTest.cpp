/*
 * Checks the duration and sound id behind each vibration type and that every Vibrate call reaches
 * the Android side as one pulse. The pulse counter and last duration are static, so each check
 * resets them before it vibrates.
 */
#include <gtest/gtest.h>

#include "quorl/sound/UniAndroidVibration.h"
#include "quorl/sound/UniVibration.h"

namespace
{

using Quorl::UniAndroidVibration;
using Quorl::UniVibration;
using Quorl::VibrationType;

TEST(VibrationTest, DurationsAndSoundIdsPerType)
{
    struct Case
    {
        VibrationType type;
        int milliseconds;
        int soundId;
    };
    // Values outside the enumeration, here 3 and -1, map to 0 for both numbers, yet Vibrate still
    // records a pulse, of length 0.
    const Case cases[] = {
        {VibrationType::Short, 10, 1519},       {VibrationType::Middle, 50, 1102},
        {VibrationType::Long, 250, 1350},       {static_cast<VibrationType>(3), 0, 0},
        {static_cast<VibrationType>(-1), 0, 0},
    };
    for (const Case& c : cases)
    {
        // The flag picks the number returned: true the milliseconds, false the sound id.
        EXPECT_EQ(UniVibration::GetVibrationValue(c.type, true), c.milliseconds);
        EXPECT_EQ(UniVibration::GetVibrationValue(c.type, false), c.soundId);
        UniAndroidVibration::ResetPulses();
        UniVibration::Vibrate(c.type);
        EXPECT_EQ(UniAndroidVibration::PulseCount(), 1);
        EXPECT_EQ(UniAndroidVibration::LastDuration(), c.milliseconds);
    }
}

TEST(VibrationTest, DefaultIsTheMiddlePulseAndEveryPulseIsCounted)
{
    UniAndroidVibration::ResetPulses();
    UniVibration::Vibrate();
    EXPECT_EQ(UniAndroidVibration::LastDuration(), 50);
    UniVibration::Vibrate(VibrationType::Short);
    UniVibration::Vibrate(VibrationType::Short);
    // One default pulse and two equal short ones: repeats are not merged, and the last duration is
    // that of the latest call.
    EXPECT_EQ(UniAndroidVibration::PulseCount(), 3);
    EXPECT_EQ(UniAndroidVibration::LastDuration(), 10);
    EXPECT_FALSE(UniAndroidVibration::HasHapticDevice()); // headless: no device is opened
}

} // namespace
