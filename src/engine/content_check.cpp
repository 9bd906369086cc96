#include "engine/content_check.h"

#include "engine/cores.h"
#include "engine/engine_state.h"
#include "engine/stream_filters.h"
#include "pdfreader/filters.h"
#include "pdfreader/stream_check.h"

#include <qpdf/Constants.h>
#include <qpdf/Pipeline.hh>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace engine::detail {

namespace {

// The most bytes one filter step of a stream may decode to while it is judged (the reader's
// own limit); the budget over all of an output's streams is that and 64 times the size of
// its input files, so that many small streams that decode to a great deal cannot take long.
constexpr std::int64_t step_limit = pdf_reader::default_stream_limit;

// The streams read are handed to the workers in batches, when the output starts to be
// written or when this many bytes wait (so that what waits never grows with the document),
// split in chunks of a few streams: the threads meet seldom, and a caller on a busy machine
// never waits for a worker that holds a lock.
constexpr std::size_t batch_bytes = std::size_t{64} << 10;
constexpr std::size_t chunk_streams = 16;
// A batch of fewer streams is judged by the writer itself when it waits, without a thread
// made for them.
constexpr std::size_t streams_before_workers = 16;
// A filter chain of more steps than this is not judged.
constexpr std::size_t most_steps = 8;
// At most this many workers: the inflating is a small part of what the writer does.
constexpr int most_workers = 4;
// Bytes handed over beyond this are judged by the caller before it goes on.
constexpr std::size_t most_waiting_bytes = std::size_t{256} << 10;

// Appends what qpdf pipes to it to a batch's bytes, and passes it on to the next pipeline
// when there is one (the writer's, for bytes it reads anyway).
class slab_writer : public Pipeline {
public:
    slab_writer(std::string& to, Pipeline* next) : Pipeline("content check", next), to_(to) {}
    void write(unsigned char const* data, size_t len) override
    {
        to_.append(reinterpret_cast<const char*>(data), len);
        if (Pipeline* next = getNext(true))
            next->write(data, len);
    }
    void finish() override
    {
        if (Pipeline* next = getNext(true))
            next->finish();
    }

private:
    std::string& to_;
};

// Takes what qpdf decodes and keeps none of it, up to `limit` bytes: past that it stops
// the decoding (too much to judge).
class decoded_count : public Pipeline {
public:
    explicit decoded_count(std::int64_t limit) : Pipeline("content check", nullptr), limit_(limit) {}
    void write(unsigned char const*, size_t len) override
    {
        count_ += static_cast<std::int64_t>(len);
        if (count_ > limit_) {
            too_large_ = true;
            throw std::length_error("content check: decodes to too much");
        }
    }
    void finish() override {}
    std::int64_t count() const { return count_; }
    bool too_large() const { return too_large_; }

private:
    std::int64_t limit_;
    std::int64_t count_ = 0;
    bool too_large_ = false;
};

// Whether the filters of a chain with no Flate step are ones qpdf decodes and a damaged
// stream may fail (LZW codes beyond the table, letters that are no digits): such a chain
// is judged by qpdf's own decoders.
bool decoded_by_qpdf(std::span<const pdf_reader::chain_step> steps)
{
    return !steps.empty() && std::all_of(steps.begin(), steps.end(), [](const pdf_reader::chain_step& step) {
        using pdf_reader::filter_step;
        return step.kind == filter_step::hex || step.kind == filter_step::base85 || step.kind == filter_step::lzw ||
               step.kind == filter_step::run_length;
    });
}

} // namespace

// One stream to judge: where its raw bytes are, its filters, and what to tell of it.
struct content_job {
    std::size_t offset = 0, size = 0; // in its batch's bytes
    std::array<pdf_reader::chain_step, most_steps> steps;
    std::size_t step_count = 0;
    std::size_t order = 0; // its page's place among those given
    std::size_t file = 0;
    int page = 0;
};

struct content_check::shared {
    // The raw bytes of a batch's streams, one after the other: one allocation a batch, freed
    // once its last chunk is judged.
    using slab = std::shared_ptr<std::string>;
    using job = content_job;
    struct chunk {
        slab bytes;
        std::vector<job> jobs;
    };

    // Read and changed on the caller's thread only: by input and object number, the streams
    // taken already (a document has one generation of an object number), ...
    std::map<const QPDF*, object_flags> judged;
    std::map<const QPDF*, std::size_t> file_of;
    std::size_t next_order = 0;
    chunk batch; // read, not handed over yet

    std::mutex mutex;
    std::condition_variable wake; // a chunk waits, or the workers are to stop
    std::condition_variable idle; // the last chunk begun has ended
    std::deque<chunk> chunks;
    std::size_t waiting_bytes = 0;
    int running = 0;
    bool stopping = false;
    std::vector<std::filesystem::path> files;
    std::optional<std::size_t> first_damaged; // the order of the first damaged page found
    damage first;
    std::atomic<std::int64_t> budget{step_limit};
    std::vector<std::thread> workers;
    int most = 0; // workers at most, once known

    void record(std::size_t order, std::size_t file, int page, bool unread = false)
    {
        if (first_damaged && *first_damaged < order)
            return;
        first_damaged = order;
        first = {files[file], page, unread};
    }

    static std::size_t bytes_of(const chunk& c)
    {
        std::size_t n = 0;
        for (const job& j : c.jobs)
            n += j.size;
        return n;
    }

    // Judges a chunk taken from the queue (running counted), without the lock held.
    void judge(chunk& c)
    {
        std::optional<std::size_t> damaged;
        const std::size_t bytes = bytes_of(c);
        for (std::size_t k = 0; k < c.jobs.size(); ++k) {
            const job& j = c.jobs[k];
            std::int64_t left = budget.load(std::memory_order_relaxed);
            const std::int64_t before = left;
            const std::string_view data(c.bytes->data() + j.offset, j.size);
            if (!pdf_reader::flate_chain_decodes(data, std::span(j.steps.data(), j.step_count), step_limit, left) &&
                !damaged)
                damaged = k; // a chunk is in the order given: its first is the one to tell
            budget.fetch_sub(before - left, std::memory_order_relaxed);
        }
        c.bytes.reset();
        std::lock_guard lock(mutex);
        if (damaged)
            record(c.jobs[*damaged].order, c.jobs[*damaged].file, c.jobs[*damaged].page);
        waiting_bytes -= bytes;
        if (--running == 0 && chunks.empty())
            idle.notify_all();
    }

    chunk take()
    {
        chunk c = std::move(chunks.front());
        chunks.pop_front();
        ++running;
        return c;
    }

    void work()
    {
        for (;;) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !chunks.empty(); });
            if (stopping)
                return;
            chunk c = take();
            lock.unlock();
            judge(c);
        }
    }

    // Judges waiting chunks on the calling thread while `more` says so.
    template <class More>
    void help(More more)
    {
        for (;;) {
            std::unique_lock lock(mutex);
            if (chunks.empty() || !more())
                return;
            chunk c = take();
            lock.unlock();
            judge(c);
        }
    }

    // True the first time a stream of `pdf` is met.
    bool first_time(const QPDF* pdf, QPDFObjGen stream) { return judged[pdf].add(stream); }

    // The index of `file` (read by `pdf`) among the inputs, given a share of the budget the
    // first time.
    std::size_t file_index(QPDF& pdf, const std::filesystem::path& file);
    // The stream's filters into `j`; false when they have no Flate step (or too many steps).
    bool filters_of(QPDFObjectHandle stream, job& j);
    // Reads the stream's raw bytes into the batch (passing them on to `also` as well, when
    // given) and keeps the job.
    void keep(job j, QPDFObjectHandle stream, Pipeline* also);
    // A stream whose chain qpdf alone judges (decoded_by_qpdf): decoded here, at once, and
    // told when it does not decode.
    void judge_by_qpdf(const job& j, QPDFObjectHandle stream);
    // Pipes a stream that is not judged to the writer: one whose data cannot be read at all
    // is told as such (the writer would write it empty).
    void pass_on(const job& j, QPDFObjectHandle stream, Pipeline* to);

    // The batch read so far goes to the workers, in chunks.
    void hand_over()
    {
        if (batch.jobs.empty())
            return;
        const std::size_t streams = batch.jobs.size();
        std::size_t pushed = 0, waiting_now = 0;
        {
            std::lock_guard lock(mutex);
            for (std::size_t k = 0; k < streams; k += chunk_streams, ++pushed) {
                const auto from = batch.jobs.begin() + static_cast<std::ptrdiff_t>(k);
                const auto to = batch.jobs.begin() + static_cast<std::ptrdiff_t>(std::min(streams, k + chunk_streams));
                chunks.push_back({batch.bytes, std::vector<job>(from, to)});
            }
            waiting_bytes += batch.bytes->size();
            waiting_now = waiting_bytes;
        }
        batch = {};
        // One worker to begin with, another each time the ones at work fall behind by more
        // than two batches, up to the CPUs the process may use beside the writer.
        const bool more = workers.empty() ? streams >= streams_before_workers : waiting_now > 2 * batch_bytes;
        if (more && most == 0)
            most = std::clamp(usable_cores() - 1, 1, most_workers);
        if (more && static_cast<int>(workers.size()) < most) {
            try {
                workers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // No thread to be had: what waits is judged here, when the writer waits.
            }
        }
        // A worker woken for each chunk, none more.
        for (std::size_t k = 0; k < pushed; ++k)
            wake.notify_one();
        help([this] { return waiting_bytes > most_waiting_bytes; });
    }
};

content_check::content_check() : shared_(std::make_shared<shared>()) {}

content_check::~content_check()
{
    shared& s = *shared_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    for (std::thread& t : s.workers)
        t.join();
}

std::size_t content_check::shared::file_index(QPDF& pdf, const std::filesystem::path& file)
{
    auto [known, added] = file_of.try_emplace(&pdf, 0);
    if (added) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        if (!ec)
            budget.fetch_add(budget_per_input_byte * static_cast<std::int64_t>(size), std::memory_order_relaxed);
        std::lock_guard lock(mutex);
        known->second = files.size();
        files.push_back(file);
    }
    return known->second;
}

bool content_check::shared::filters_of(QPDFObjectHandle stream, job& j)
{
    j.step_count = chain_of(stream.getDict(), j.steps.data(), j.steps.size());
    const auto end = j.steps.begin() + static_cast<std::ptrdiff_t>(std::min(j.step_count, j.steps.size()));
    return j.step_count <= most_steps && std::any_of(j.steps.begin(), end, [](const pdf_reader::chain_step& step) {
               return step.kind == pdf_reader::filter_step::flate;
           });
}

void content_check::shared::keep(job j, QPDFObjectHandle stream, Pipeline* also)
{
    if (!batch.bytes) {
        batch.bytes = std::make_shared<std::string>();
        batch.bytes->reserve(batch_bytes);
    }
    std::string& bytes = *batch.bytes;
    const std::size_t offset = bytes.size();
    bool read = false;
    try {
        slab_writer to(bytes, also);
        read = stream.pipeStreamData(&to, nullptr, 0, qpdf_dl_none, true, false);
    } catch (...) {
        bytes.resize(offset);
        if (also)
            throw; // the writer's own failure, as it would have been
        return;    // what cannot be read at all is the writer's to tell
    }
    if (!read) {
        // The file no longer holds the data where it said (it was cut short or written over
        // since it was opened): the page would be written without its content.
        bytes.resize(offset);
        std::lock_guard lock(mutex);
        record(j.order, j.file, j.page, true);
        return;
    }
    if (bytes.size() == offset) {
        // No data to inflate: only parameters that cannot be applied even to nothing are
        // told, at once.
        std::int64_t left = step_limit;
        if (!pdf_reader::flate_chain_decodes({}, std::span(j.steps.data(), j.step_count), step_limit, left)) {
            std::lock_guard lock(mutex);
            record(j.order, j.file, j.page);
        }
        return;
    }
    j.offset = offset;
    j.size = bytes.size() - offset;
    batch.jobs.push_back(j);
    if (bytes.size() >= batch_bytes)
        hand_over();
}

void content_check::shared::judge_by_qpdf(const job& j, QPDFObjectHandle stream)
{
    decoded_count out(std::min(step_limit, std::max<std::int64_t>(budget.load(std::memory_order_relaxed), 0)));
    bool decoded = false;
    try {
        decoded = stream.pipeStreamData(&out, nullptr, 0, qpdf_dl_generalized, true, false);
    } catch (...) {
        decoded = false;
    }
    budget.fetch_sub(out.count(), std::memory_order_relaxed);
    if (decoded || out.too_large())
        return;
    std::lock_guard lock(mutex);
    record(j.order, j.file, j.page);
}

void content_check::shared::pass_on(const job& j, QPDFObjectHandle stream, Pipeline* to)
{
    if (!stream.pipeStreamData(to, nullptr, 0, qpdf_dl_none, true, false)) {
        std::lock_guard lock(mutex);
        record(j.order, j.file, j.page, true);
    }
}

void content_check::add(QPDF& pdf, const std::filesystem::path& file, QPDFObjectHandle stream, int page)
{
    shared& s = *shared_;
    if (!stream.isStream() || !s.first_time(&pdf, stream.getObjGen()))
        return;
    shared::job j;
    const bool flate = s.filters_of(stream, j);
    const bool by_qpdf = !flate && j.step_count <= most_steps && decoded_by_qpdf(std::span(j.steps.data(), j.step_count));
    if (!flate && !by_qpdf)
        return;
    j.order = s.next_order++;
    j.file = s.file_index(pdf, file);
    j.page = page;
    if (by_qpdf)
        s.judge_by_qpdf(j, stream);
    else
        s.keep(j, stream, nullptr);
}

content_tap content_check::tap(QPDF& pdf, const std::filesystem::path& file, int page)
{
    content_tap t;
    t.check_ = shared_;
    t.pdf_ = &pdf;
    t.order_ = shared_->next_order++;
    t.file_ = shared_->file_index(pdf, file);
    t.page_ = page;
    return t;
}

void content_tap::pipe(QPDFObjectHandle stream, Pipeline* to) const
{
    const std::shared_ptr<content_check::shared> check = check_.lock();
    if (!check) {
        stream.pipeStreamData(to, 0, qpdf_dl_none);
        return;
    }
    content_check::shared::job j;
    j.order = order_;
    j.file = file_;
    j.page = page_;
    const bool first = check->first_time(pdf_, stream.getObjGen());
    const bool flate = first && check->filters_of(stream, j);
    if (flate) {
        check->keep(j, stream, to);
        return;
    }
    check->pass_on(j, stream, to);
    if (first && j.step_count <= most_steps && decoded_by_qpdf(std::span(j.steps.data(), j.step_count)))
        check->judge_by_qpdf(j, stream);
}

void content_check::add_page(QPDF& pdf, const std::filesystem::path& file, QPDFObjectHandle page_object, int page)
{
    QPDFObjectHandle contents = page_object.getKey("/Contents");
    if (contents.isStream()) {
        add(pdf, file, contents, page);
    } else if (contents.isArray()) {
        const int count = contents.getArrayNItems();
        for (int k = 0; k < count; ++k)
            add(pdf, file, contents.getArrayItem(k), page);
    }
}

void content_check::note_damaged(const std::filesystem::path& file, int page)
{
    shared& s = *shared_;
    std::lock_guard lock(s.mutex);
    s.files.push_back(file);
    s.record(s.next_order++, s.files.size() - 1, page);
}

std::optional<content_check::damage> content_check::found() const
{
    shared& s = *shared_;
    std::lock_guard lock(s.mutex);
    if (!s.first_damaged)
        return std::nullopt;
    return s.first;
}

void content_check::start()
{
    shared_->hand_over();
}

std::optional<content_check::damage> content_check::wait()
{

    shared& s = *shared_;
    s.hand_over();
    s.help([] { return true; });
    std::unique_lock lock(s.mutex);
    s.idle.wait(lock, [&s] { return s.running == 0 && s.chunks.empty(); });
    if (!s.first_damaged)
        return std::nullopt;
    return s.first;
}

std::string unread_content_message(const std::string& file_name, int page)
{
    return "Unable to open " + file_name + ": it is not a readable PDF file (the content of page " +
           std::to_string(page) + " could not be read: the file was changed or cut short while it was read).";
}

content_check& judged_content(document_state& doc)
{
    if (!doc.content)
        doc.content = std::make_unique<content_check>();
    return *doc.content;
}

bool refuses_damaged_content(engine_state& st, bool wait)
{
    if (!st.doc || !st.doc->content)
        return false;
    content_check& check = *st.doc->content;
    if (!wait)
        check.start();
    const std::optional<content_check::damage> damaged = wait ? check.wait() : check.found();
    if (!damaged)
        return false;
    st.content_refused = true;
    const std::string name = damaged->file.filename().string();
    st.fail(damaged->unread ? unread_content_message(name, damaged->page)
                            : pdf_reader::damaged_content_message(name, damaged->page));
    return true;
}

} // namespace engine::detail
