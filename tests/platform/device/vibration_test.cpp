/*
 * Checks that Device counts each vibrate call and also calls the vibrator function once one has
 * been set.
 */
#include <gtest/gtest.h>

#include "platform/device/device.h"

using namespace binrun;

TEST(Vibration, EveryCallIsCountedAndReachesTheMotorWhenThereIsOne) {
    Device device;
    device.vibrate();
    EXPECT_EQ(device.vibrations(), 1);  // headless: only counted
    int rumbles = 0;
    device.vibrator = [&rumbles] { ++rumbles; };
    device.vibrate();
    device.vibrate();
    EXPECT_EQ(device.vibrations(), 3);
    EXPECT_EQ(rumbles, 2);
}
