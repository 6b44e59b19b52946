/*
 * Forces the opposite of the system's current reachability answer, so the override shows whether
 * online or offline, then clears it again.
 */
#include <gtest/gtest.h>

#include "engine/net/Reachability.h"

TEST(Reachability, OverrideWinsAndCanBeCleared)
{
    const bool system = Engine::Reachability::IsReachable();
    Engine::Reachability::SetOverride(!system);
    EXPECT_EQ(Engine::Reachability::IsReachable(), !system);
    Engine::Reachability::SetOverride(std::nullopt);
    EXPECT_EQ(Engine::Reachability::IsReachable(), system);
    EXPECT_FALSE(Engine::Reachability::Override().has_value());
}
