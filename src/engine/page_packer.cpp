// Finished pages' content compressed on the worker thread as the document writer compresses it.
#include "engine/page_packer.h"

#include "engine/background_worker.h"
#include "engine/engine_state.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace engine::detail {

namespace {

// The name qpdf gives the compression it puts in front of a stream's data when the writer
// compresses the stream.
constexpr std::string_view writer_compression = "compress stream";

// The pipeline a pipeline hands its data to (null at the end); qpdf lets only pipelines ask.
struct next_pipeline : Pipeline {
    static Pipeline* of(Pipeline& p) { return (p.*(&next_pipeline::getNext))(true); }
};



} // namespace

bool packing_gives_the_writers_bytes()
{
    static const bool same = [] {
        try {
            std::string sample;
            for (int i = 0; i < 200; ++i)
                sample += "q 1 0 0 1 " + std::to_string(i * 7 % 613) + " 20 cm /Fx" + std::to_string(i % 9) +
                          " Do Q BT /F1 12 Tf 72 " + std::to_string(700 - i) + " Td (line " + std::to_string(i) +
                          ") Tj ET\n";
            const auto compressed = [&](std::string_view bytes) {
                Pl_Buffer buffer("compressed");
                Pl_Flate flate(std::string(writer_compression).c_str(), &buffer, Pl_Flate::a_deflate);
                flate.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
                flate.finish();
                std::unique_ptr<Buffer> b(buffer.getBuffer());
                return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
            };
            const zlib_codec::result ours = zlib_codec::compress(sample, Z_DEFAULT_COMPRESSION);
            return ours.ok && compressed(sample) == ours.data && compressed({}).empty();
        } catch (...) {
            return false;
        }
    }();
    return same;
}

void packed_page_provider::provideStreamData(QPDFObjGen const&, Pipeline* to)
{
    // qpdf notes the length of what was given the first time and holds later calls to
    // it; the content is given compressed to the writer and as drawn to anyone else.
    lengths_->providing(dict_);
    std::unique_lock lock(packer_->mutex);
    if (page_->at == packed_page::stage::waiting)
        page_->at = packed_page::stage::unpacked; // not begun: the content goes as it is
    packer_->changed.wait(lock, [&] { return page_->at != packed_page::stage::packing; });
    lock.unlock();
    Pipeline* compressing = next_pipeline::of(*to);
    Pipeline* out = compressing ? next_pipeline::of(*compressing) : nullptr;
    const bool writer_compresses =
        out && compressing->getIdentifier() == writer_compression && dynamic_cast<Pl_Flate*>(compressing);
    if (writer_compresses && page_->at == packed_page::stage::packed) {
        // What the writer's compression would give, past it: it is given nothing, so it
        // adds nothing when it finishes.
        write(*out, page_->packed);
    } else if (!page_->raw.empty()) {
        write(*to, page_->raw);
    } else {
        const zlib_codec::result drawn = zlib_codec::decompress(page_->packed);
        if (!drawn.ok)
            throw std::runtime_error("reading back page content: " + drawn.error);
        write(*to, drawn.data);
    }
    to->finish();
}

void packed_page_provider::write(Pipeline& to, const std::string& bytes)
{
    to.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void noted_lengths::providing(QPDFObjectHandle dict)
{
    if (last_.isInitialized() && !last_.isSameObjectAs(dict))
        last_.removeKey("/Length");
    dict.removeKey("/Length");
    last_ = std::move(dict);
}

void engine_state::hand_over_packing()
{
    if (!doc || doc->to_pack.empty())
        return;
    // Pages packed since the last hand-over keep their compressed content alone, in memory
    // of its size; the worker packs in order, so the first not yet packed ends the look.
    if (doc->packer) {
        std::lock_guard lock(doc->packer->mutex);
        auto& handed = doc->handed_over;
        auto done = handed.begin();
        for (; done != handed.end(); ++done) {
            packed_page& page = **done;
            if (page.at == packed_page::stage::waiting || page.at == packed_page::stage::packing)
                break;
            if (page.at == packed_page::stage::packed) {
                std::string().swap(page.raw);
                page.packed.shrink_to_fit();
            }
        }
        handed.erase(handed.begin(), done);
    }
    doc->handed_over.insert(doc->handed_over.end(), doc->to_pack.begin(), doc->to_pack.end());
    std::vector<std::shared_ptr<packed_page>> pages = std::move(doc->to_pack);
    doc->to_pack.clear();
    doc->to_pack_bytes = 0;
    try {
        if (!doc->compressor)
            doc->compressor = std::make_unique<background_worker>();
    } catch (const std::system_error&) {
        return; // no thread to be had: the writer compresses these pages itself
    }
    doc->compressor->run_later(std::packaged_task<void()>([packer = doc->packer, pages = std::move(pages)] {
        if (!packer->zlib)
            packer->zlib = std::make_unique<zlib_codec::deflater>(Z_DEFAULT_COMPRESSION);
        for (const auto& page : pages) {
            {
                std::lock_guard lock(packer->mutex);
                if (page->at != packed_page::stage::waiting)
                    continue; // read meanwhile as it was drawn
                page->at = packed_page::stage::packing;
            }
            // Into memory the drawing thread set aside: the worker takes nothing from the
            // heap that thread uses meanwhile.
            zlib_codec::result packed = packer->zlib->compress(page->raw, std::move(page->packed));
            {
                std::lock_guard lock(packer->mutex);
                if (packed.ok) {
                    page->packed = std::move(packed.data);
                    page->at = packed_page::stage::packed;
                } else {
                    page->at = packed_page::stage::unpacked;
                }
            }
            packer->changed.notify_all();
        }
    }));
}

} // namespace engine::detail
