#pragma once
// Finished pages' content compressed on the document's worker thread into the bytes the
// document writer's own compression makes of it (engine_state.h's flush_page).
#include "engine/engine_state.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace engine::detail {

// A finished page's content is compressed on the document's worker thread, as the writer
// would compress it (zlib's default level, the whole content in one piece), and handed to
// the writer as the bytes its own compression would have made: the stream keeps no
// filter, so the writer still writes it as content it compressed itself, and the file is
// the same. Whoever reads the content otherwise gets it as it was drawn.
struct packed_page {
    enum class stage : std::uint8_t { waiting, packing, packed, unpacked };
    stage at = stage::waiting; // under the packer's mutex
    // The content as drawn, until it is packed and the drawing thread lets it go (freed on
    // the worker, it would go back to the drawing thread's heap while that thread draws).
    std::string raw;
    std::string packed;
};

struct page_packer {
    std::mutex mutex;
    std::condition_variable changed; // a page left the packing stage
    // The worker's alone: zlib's working memory, kept from page to page.
    std::unique_ptr<zlib_codec::deflater> zlib;
};

// Whether content compressed here can stand for the writer's own compression: qpdf's
// compression of a stream gives what zlib_codec gives at zlib's default level, and adds
// nothing when it finishes without having been given anything. Looked at once.
bool packing_gives_the_writers_bytes();

// Gives a packed page's content: compressed to the document writer's compression, as drawn
// to anyone else.
class packed_page_provider : public QPDFObjectHandle::StreamDataProvider {
public:
    packed_page_provider(std::shared_ptr<page_packer> packer, std::shared_ptr<packed_page> page,
                         QPDFObjectHandle dict, std::shared_ptr<noted_lengths> lengths)
        : packer_(std::move(packer)), page_(std::move(page)), dict_(std::move(dict)), lengths_(std::move(lengths))
    {
    }

    void provideStreamData(QPDFObjGen const&, Pipeline* to) override;

private:
    static void write(Pipeline& to, const std::string& bytes);

    std::shared_ptr<page_packer> packer_;
    std::shared_ptr<packed_page> page_;
    QPDFObjectHandle dict_; // the stream's own dictionary
    std::shared_ptr<noted_lengths> lengths_;
};

// Pages handed over together, so that the worker is woken once for several.
constexpr std::size_t pack_pages_at_once = 64;
constexpr std::size_t pack_bytes_at_once = std::size_t{1} << 20;

} // namespace engine::detail
