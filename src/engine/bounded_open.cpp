#include "engine/bounded_open.h"

#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

#include <optional>

namespace engine::detail {

namespace {

using clock = std::chrono::steady_clock;

// A file as qpdf reads it, which stops every read once its deadline has passed or its
// cancel flag is set. The deadline is set only while a damaged file is repaired.
class deadline_source final : public InputSource {
public:
    deadline_source(const std::filesystem::path& file, const std::atomic<bool>* cancel)
        : name_(file.string()), file_(std::make_shared<FileInputSource>(name_.c_str())), cancel_(cancel)
    {
    }

    void set_deadline(std::optional<clock::time_point> deadline)
    {
        deadline_ = deadline;
        expired_ = false;
    }
    // Whether the deadline passed, also when qpdf caught what was thrown and went on.
    bool expired() const { return expired_; }
    // Whether the open was cancelled, likewise.
    bool cancelled() const { return cancelled_; }
    // The document reads on after its open, when the cancel flag may be gone.
    void forget_cancel() { cancel_ = nullptr; }

    qpdf_offset_t findAndSkipNextEOL() override
    {
        check();
        return file_->findAndSkipNextEOL();
    }
    std::string const& getName() const override { return file_->getName(); }
    qpdf_offset_t tell() override { return file_->tell(); }
    void seek(qpdf_offset_t offset, int whence) override { file_->seek(offset, whence); }
    void rewind() override { file_->rewind(); }
    size_t read(char* buffer, size_t length) override
    {
        check();
        const size_t n = file_->read(buffer, length);
        last_offset = file_->getLastOffset();
        return n;
    }
    void unreadCh(char ch) override { file_->unreadCh(ch); }

private:
    void check()
    {
        if (cancel_ && cancel_->load()) {
            cancelled_ = true;
            throw open_cancelled(name_ + ": the open was cancelled");
        }
        if (deadline_ && clock::now() > *deadline_) {
            expired_ = true;
            throw repair_too_long(name_ + ": the repair takes too long");
        }
    }

    std::string name_;
    std::shared_ptr<FileInputSource> file_;
    const std::atomic<bool>* cancel_;
    std::optional<clock::time_point> deadline_;
    bool expired_ = false;
    bool cancelled_ = false;
};

bool password_refused(const std::exception& e)
{
    const auto* q = dynamic_cast<const QPDFExc*>(&e);
    return q && q->getErrorCode() == qpdf_e_password;
}

} // namespace

std::shared_ptr<QPDF> open_pdf(const std::filesystem::path& file, const char* password,
                               std::chrono::milliseconds repair_limit, const std::function<void(QPDF&)>& read,
                               const std::atomic<bool>* cancel)
{
    const auto attempt = [&](bool recover) {
        auto source = std::make_shared<deadline_source>(file, cancel);
        auto pdf = std::make_shared<QPDF>();
        pdf->setSuppressWarnings(true);
        pdf->setAttemptRecovery(recover);
        if (recover)
            source->set_deadline(clock::now() + repair_limit);
        try {
            pdf->processInputSource(source, password);
            read(*pdf);
        } catch (...) {
            if (!source->expired() && !source->cancelled())
                throw;
        }
        if (source->cancelled())
            throw open_cancelled(file.string() + ": the open was cancelled");
        if (source->expired())
            throw repair_too_long(file.string() + ": the repair takes too long");
        source->set_deadline(std::nullopt);
        source->forget_cancel();
        pdf->setAttemptRecovery(true);
        return pdf;
    };
    try {
        return attempt(false);
    } catch (const open_cancelled&) {
        throw;
    } catch (const std::exception& e) {
        if (password_refused(e))
            throw;
    }
    return attempt(true);
}

} // namespace engine::detail
