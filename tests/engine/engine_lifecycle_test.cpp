// Output document lifecycle: create, pages, close to a file or memory, errors.
#include "common/test_support.h"
#include "engine/pdf_engine.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineLifecycle, InMemoryDocumentCountsPagesAndWrites) {
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document());
    EXPECT_EQ(pdf.page_count(), 0);
    EXPECT_EQ(pdf.append_page(), 1);
    EXPECT_EQ(pdf.append_page(), 2);
    EXPECT_EQ(pdf.page_count(), 2);
    std::string bytes;
    ASSERT_TRUE(pdf.save_to_memory(bytes)) << pdf.last_error();
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(pdf.close_document());
    pdf.free_document();
    EXPECT_FALSE(pdf.has_document());
}

} // namespace
