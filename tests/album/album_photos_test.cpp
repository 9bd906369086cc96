// The photo workers of an album run: one per CPU the process may use (the drawing thread
// beside them mostly waits), however many the machine has.
#include "album/album_photos.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(AlbumPhotoWorkers, OnePerUsableCore)
{
    const struct {
        int cpus;
        int workers;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpus);
        const vexa_test::cpu_limit limit(c.cpus);
        if (!limit.ok())
            GTEST_SKIP() << "the test may not use " << c.cpus << " CPUs";
        EXPECT_EQ(album::photo_pipeline::default_threads(), c.workers);
    }
}

} // namespace
