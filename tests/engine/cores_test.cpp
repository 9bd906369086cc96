// The CPUs the program may use are those of its affinity mask (a container, taskset or a
// batch system may give it fewer than the machine has), not the machine's count.
#include "common/test_support.h"
#include "engine/cores.h"

#include <gtest/gtest.h>

namespace {

TEST(UsableCores, FollowTheAffinityMaskNotTheMachine)
{
    EXPECT_EQ(engine::usable_cores(), vexa_test::cpu_limit::allowed());
    for (const int count : {1, 2, 3}) {
        SCOPED_TRACE(count);
        const vexa_test::cpu_limit limit(count);
        if (!limit.ok())
            GTEST_SKIP() << "the test may not use " << count << " CPUs";
        EXPECT_EQ(engine::usable_cores(), count);
    }
    EXPECT_EQ(engine::usable_cores(), vexa_test::cpu_limit::allowed()) << "the whole mask is back";
}

} // namespace
