#include "album/album_run.h"

#include "album/album_furniture.h"
#include "album/album_photos.h"
#include "album/album_plan.h"
#include "core/folder_helpers.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"
#include "imposition/common/text_values.h"
#include "toolkit/writer_frame.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>

namespace album {

namespace fs = std::filesystem;

namespace {

bool is_picture_name(const QString& text)
{
    return text.contains(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

fs::path to_path(const QString& text)
{
    return fs::path(text.toStdU16String());
}

QString from_path(const fs::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

// The run stops here: the channel already holds the message and "ERROR".
struct run_stopped {};

// The outputs finished before a stop stay on disk; the stop's message names them.
QString written_before(const album_result& result)
{
    if (result.written.isEmpty())
        return {};
    QStringList names;
    for (const QString& file : result.written)
        names << QString::fromStdU16String(fs::path(file.toStdU16String()).filename().u16string());
    return QStringLiteral("\nWritten before the album stopped: ") + names.join(QStringLiteral(", ")) +
           QLatin1Char('.');
}

// Where a page's photograph, fills and clip lie in its cell (points, cell frame).
struct placement {
    QString fill;                 // "" none, "None", "c m y k", or a picture name
    engine::rect photo;           // the photograph's rectangle
    engine::rect clip;            // horizontal: the album page plus the extension; vertical: the cell
    engine::rect fill_picture;    // a picture fill
    std::vector<engine::rect> strips;
    int target_w = 0, target_h = 0;
    double aext = 0;
};

engine::rect box(double x, double y, double w, double h)
{
    return {x, y, x + w, y + h};
}

// The fill strips of a placement cut to its clip, as its photo is: a strip along a photo
// listed larger than its album page never paints past the photo's own area.
void clip_strips(placement& p)
{
    for (engine::rect& strip : p.strips)
        strip = {std::max(p.clip.left, std::min(strip.left, strip.right)),
                 std::max(p.clip.bottom, std::min(strip.bottom, strip.top)),
                 std::min(p.clip.right, std::max(strip.left, strip.right)),
                 std::min(p.clip.top, std::max(strip.bottom, strip.top))};
    std::erase_if(p.strips, [](const engine::rect& r) { return r.width() <= 0 || r.height() <= 0; });
}

// The report of a run that only asks its questions: nothing is shown, nothing cancels.
class no_report : public run_report {
public:
    void progress(std::int64_t) override {}
    void failed(const QString&) override {}
    void finished() override {}
    bool cancelled() const override { return false; }
};

class album_run {
public:
    album_run(const album_job& job, run_report& report, album_result& result, const run_options& options)
        : job_(job), report_(report), result_(result), options_(options), l_(initial_layout(job)),
          sources_(page_sources(job))
    {
        sides_ = job.pgo;
        while (sides_.size() < static_cast<int>(sources_.size()))
            sides_ << QStringLiteral("o");
        threads_ = options.threads < 0 ? photo_pipeline::default_threads() : options.threads;
    }

    // The thread body of an album laid out side by side: its page groups in order, then the
    // end of the run.
    void album_hor_Run()
    {
        for (int group_index = 0; next_group(group_index); ++group_index) {
            begin_group(group_index);
            QStringList plan;
            // Without an album size every album page gets a sheet of its own, unless the
            // pages repeat: then they are laid out on the grid.
            if (no_album_size_ && !job_.m_repeat_pages) {
                plan = one_sheet_per_page(job_, l_);
            } else {
                lay_out_group();
                if (!select_group_pages(group_index))
                    continue;
                plan = plan_group_sheets();
            }
            write_group(plan, false);
        }
        end_of_run();
    }

    // The thread body of an album laid out one page above the other: its page groups in
    // order, then the end of the run.
    void album_ver_Run()
    {
        for (int group_index = 0; next_group(group_index); ++group_index) {
            begin_group(group_index);
            QStringList plan;
            // Without an album size every album page gets a sheet of its own.
            if (no_album_size_) {
                plan = one_sheet_per_page(job_, l_);
            } else {
                lay_out_group();
                const bool any_page = select_group_pages(group_index);
                fill_left_placeholders(group_index);
                if (!any_page)
                    continue;
                plan = plan_group_sheets();
            }
            // The vertical album asks before it clears an old split-image folder.
            write_group(plan, true);
        }
        end_of_run();
    }

    /// The thread body of the job's own layout.
    void run()
    {
        if (vertical())
            album_ver_Run();
        else
            album_hor_Run();
    }

    /// Goes through the groups as run() does, as far as their questions, without writing
    /// anything: `ask` is asked each question and `answers` receives what it said.
    void ask_questions(const std::function<bool(const QString&)>& ask, const fill_placeholders& fill,
                       album_job& answers)
    {
        ask_ = &ask;
        fill_ = &fill;
        answers_ = &answers;
        run();
    }

private:
    double pts(double v) const { return imposition::number_points(v, job_.unit); }
    bool vertical() const { return l_.vertical; }
    const QString& side_of(std::int64_t page) const { return sides_[static_cast<int>(page - 1)]; }

    [[noreturn]] void stop(const QString& message)
    {
        report_.failed(message + written_before(result_));
        throw run_stopped{};
    }

    // A stop whose message says just that: the user's No, or an earlier output or
    // split-image folder that cannot be deleted.
    [[noreturn]] void stop_as_told(const QString& message)
    {
        report_.failed(message);
        throw run_stopped{};
    }

    bool asking() const { return ask_ != nullptr; }

    // The CANCEL button's request, polled at the head of every group, sheet and cell, after
    // a sheet's cells and at the end of the run.
    bool cancel_job() const { return report_.cancelled(); }

    // A question of the run: asked while asking, the recorded answer in the run itself.
    bool continue_printed(int group, const QString& pages)
    {
        if (!asking())
            return group != job_.declined_group;
        if ((*ask_)(pages + QStringLiteral(" already printed. Continue with the Job ?")))
            return true;
        answers_->declined_group = group;
        return false;
    }
    bool clear_split_folder(const QString& shown)
    {
        if (!asking())
            return job_.clear_split_folder;
        answers_->clear_split_folder = (*ask_)(QStringLiteral("Over write ") + shown + QStringLiteral(" ?"));
        return answers_->clear_split_folder;
    }

    // The placeholders a vertical album's texts still hold, asked for once per group laid out
    // on the grid: a text filled holds none any more, one left with a "{" is asked again in
    // the next group. The run draws each group with the texts as its asking left them.
    void fill_left_placeholders(int group)
    {
        if (!asking()) {
            if (const auto it = job_.filled_from_group.find(group); it != job_.filled_from_group.end()) {
                job_.m_desc = it->second.desc;
                job_.m_dp_textf = it->second.dp_textf;
                job_.m_dp_textb = it->second.dp_textb;
            }
            return;
        }
        if (!*fill_)
            return;
        const std::pair<QString*, const char*> texts[] = {{&job_.m_desc, "Data for Job Description"},
                                                          {&job_.m_dp_textf, "Data for Default Page Front"},
                                                          {&job_.m_dp_textb, "Data for Default Page Back"}};
        bool asked = false;
        for (const auto& [text, title] : texts)
            if (text->contains(QLatin1Char('{'))) {
                *text = (*fill_)(*text, QString::fromLatin1(title));
                asked = true;
            }
        if (asked)
            answers_->filled_from_group[group] = {job_.m_desc, job_.m_dp_textf, job_.m_dp_textb};
    }

    // ---- group set-up and planning

    // Moves `group_index` on to the next group with pages (a substrate no page uses has
    // none); false when there is none or the run is cancelled.
    bool next_group(int& group_index) const
    {
        while (group_index < job_.groups.size() && job_.groups[group_index].trimmed().isEmpty())
            ++group_index;
        return group_index < job_.groups.size() && !cancel_job();
    }

    // The group's own selection, substrate or lamination, and layout numbers.
    void begin_group(int group_index)
    {
        group_entry_ = normalise_group(job_.groups[group_index]);
        c_substrate.clear();
        registered_.clear();
        if (by_group())
            c_substrate = job_.group_names.value(group_index);
        set_up_group(job_, l_);
        no_album_size_ = no_album_size(l_);
    }

    bool by_group() const { return job_.m_separate_substrate || job_.m_separate_lamination; }

    void lay_out_group()
    {
        QString why;
        if (!lay_out_grid(job_, l_, &why))
            stop(why);
    }

    // The group's pages, after the question about pages printed before. False when the
    // group has no sheet: nothing selected, or every page printed before ("Others"); a PDF
    // of no pages is no output, and the next group goes on.
    bool select_group_pages(int group_index)
    {
        const QString selection = by_group() ? group_entry_ : job_.m_select_pages;
        const auto chosen = select_pages(selection, job_.m_select_pages_actual, job_.pdf_pages_saved + result_.printed_added);
        if (!chosen.already_printed.isEmpty() && !continue_printed(group_index, chosen.already_printed))
            stop_as_told(QStringLiteral("Job Aborted by user."));
        registered_ = chosen.registered;
        pages_ = chosen.pages;
        return !pages_.isEmpty();
    }

    QStringList plan_group_sheets()
    {
        plan_counts counts = planning_counts(job_, l_, c_substrate);
        complete_pages(job_, counts, pages_);
        return plan_sheets(job_, l_, counts, pages_);
    }

    // The group's output set-up and sheets; its pages count as printed once written.
    void write_group(const QStringList& plan, bool ask_split_folder)
    {
        if (by_group())
            ++result_.out_files;
        // A group planned with fronts only (transparent sheets, "One Side") still mirrors
        // the grid of every second sheet of a duplex job, as its backs would be.
        mirror_odd_sheets_ = job_.m_duplex;
        result_.pdf_pages = pages_;
        set_up_output(ask_split_folder);
        write_sheets(plan);
        if (cancel_job())
            return;
        result_.printed_added += registered_;
    }

    // After the last group: the outputs go to the print folder, or a cancel is told.
    void end_of_run()
    {
        if (asking())
            return;
        if (cancel_job()) {
            report_.failed(QStringLiteral("Process aborted."));
            return;
        }
        copy_to_print_folder();
        result_.album = names_.album;
        report_.finished();
    }

    void set_up_output(bool ask_split_folder)
    {
        const QString folder = job_.m_output_folder_name.isEmpty() ? job_.default_folder : job_.m_output_folder_name;
        if (folder.isEmpty())
            stop(QStringLiteral("No output folder is known for the album."));
        parent_folder = to_path(folder);
        names_ = split_user_text(job_.user_text);
        if (job_.user_text.isEmpty())
            stop(QStringLiteral("No album name was given."));
        std::error_code code;
        if (!fs::is_directory(parent_folder, code))
            stop(QStringLiteral("The output folder ") + folder + QStringLiteral(" does not exist."));
        // An earlier output that cannot be replaced stops the run before the split-image
        // folder is touched.
        if (job_.m_combine_jpegs) {
            group_file_ = unique_output(parent_folder / to_path(group_output_name(job_, names_.album, c_substrate)));
            if (const QString refusal = not_replaceable(group_file_); !refusal.isEmpty())
                stop_as_told(refusal);
        }
        if (job_.m_save_split && !split_ready_) {
            // Emptied once per run, so that a later group keeps the split images of the groups
            // before it; cleared unasked unless the run asks first.
            split_folder_ = parent_folder / "Split_Jpegs";
            const QString shown = from_path(split_folder_);
            if (fs::exists(fs::symlink_status(split_folder_, code))) {
                if (ask_split_folder && !clear_split_folder(shown))
                    stop_as_told(QStringLiteral("Job aborted by user"));
                // The user is told the item that could not go, then the run stops.
                if (!asking() &&
                    !core::delete_folder_tree(shown, [this](const QString& text) { report_.tell(text); }))
                    stop_as_told(QStringLiteral("Unable to delete ") + shown);
            }
            if (!asking())
                fs::create_directories(split_folder_, code);
            split_ready_ = true;
        }
    }

    // Refused before anything is drawn: an earlier output that is no file, one marked
    // read-only, or one in a folder where it cannot be deleted, with the reason.
    static QString not_replaceable(const fs::path& target)
    {
        return toolkit::replace_refusal(from_path(target), static_cast<int>(QFileDevice::RemoveError));
    }

    // A name not yet written by this run (two sheets of one image would share one).
    fs::path unique_output(const fs::path& wanted)
    {
        fs::path name = wanted;
        for (int n = 2; used_names_.contains(from_path(name)); ++n)
            name = wanted.parent_path() / (wanted.stem().string() + "_" + std::to_string(n) + ".pdf");
        used_names_.insert(from_path(name));
        return name;
    }

    // ---- sheets

    // Without an album size the album page is the first part of the sheet's own image, and
    // the sheet is the one cell that holds it.
    bool known(std::int64_t page) const { return page >= 1 && page <= static_cast<std::int64_t>(sources_.size()); }

    void size_sheet_from_image(layout& l, std::int64_t page) const
    {
        if (!no_album_size_ || !known(page))
            return;
        const auto& src = sources_[static_cast<std::size_t>(page - 1)];
        if (src.pgs != 1)
            return;
        const auto& image = job_.images[static_cast<std::size_t>(src.pgi)];
        l.alb_wd = two_decimals(image.m_width / static_cast<double>(std::max<std::int64_t>(1, image.m_parts)));
        l.alb_ht = QString::number(image.m_height);
        l.grid_left = 0;
        l.grid_bottom = 0;
        cell_size(l);
        // The sheet holds its one cell whole, as a sheet of one cell of the grid does: the
        // photo is placed beside the binding margin and above the description margin, so a
        // sheet of only the album page would cut it off. Without margins it is the album page.
        const auto whole_cell = [](double cell, const QString& page) {
            return cell == leading_number(page) ? page : two_decimals(cell);
        };
        l.sh_wd = whole_cell(l.ps_w, l.alb_wd);
        l.sh_ht = whole_cell(l.ps_h, l.alb_ht);
        l.rows = QStringLiteral("1");
        l.columns = QStringLiteral("1");
    }

    static std::vector<std::int64_t> cells_of(const QString& entry)
    {
        std::vector<std::int64_t> cells;
        for (const auto& f : entry.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            cells.push_back(static_cast<std::int64_t>(std::trunc(leading_number(f))));
        return cells;
    }

    QString resolve_fill(QString fill) const
    {
        if (same_text(fill, "Stretch") || fill.isEmpty())
            return {};
        if (is_picture_name(fill))
            return fill;
        if (fill.startsWith(QLatin1Char('(')))
            return fill.mid(1, fill.size() - 2);
        for (int i = 0; i < job_.colour_names.size(); ++i)
            if (job_.colour_names[i].compare(fill, Qt::CaseInsensitive) == 0)
                return job_.colour_values.value(i);
        return QStringLiteral("None"); // a colour the list does not know paints nothing
    }

    int pixels(double points) const
    {
        return job_.m_max_res > 0 ? std::max(1, static_cast<int>(std::ceil(points / 72.0 * job_.m_max_res))) : 0;
    }

    placement place(const layout& l, std::int64_t page) const
    {
        placement p;
        const auto& src = sources_[static_cast<std::size_t>(page - 1)];
        const auto& image = job_.images[static_cast<std::size_t>(src.pgi)];
        const auto& info = job_.pages.size() >= static_cast<std::size_t>(page) ? job_.pages[static_cast<std::size_t>(page - 1)]
                                                                               : album_page_info{};
        const QString& cell_fill = info.m_v4;
        p.fill = resolve_fill(cell_fill);
        const double parts = static_cast<double>(std::max<std::int64_t>(1, image.m_parts));
        const double album_w_pt = pts(leading_number(l.alb_wd)), album_h_pt = pts(leading_number(l.alb_ht));
        const double B = pts(l.bm), D = pts(l.dm);
        // Only the halves of a two-page spread reach into the binding margin.
        p.aext = image.m_parts == 2 ? pts(job_.m_extend_image) : 0;
        const double A = p.aext;
        const bool odd = same_text(side_of(page), "o");
        if (!vertical()) {
            double draw_w = album_w_pt, draw_h = album_h_pt;
            if (!p.fill.isEmpty()) {
                draw_w = pts(image.m_width) / parts;
                draw_h = pts(image.m_height);
            }
            double gap_left = 0, gap_right = 0, gap_tb = 0;
            if (draw_w != album_w_pt) {
                const double gap_w = album_w_pt - draw_w;
                if (image.m_parts <= 1)
                    gap_left = gap_right = gap_w * 0.5;
                else if (odd)
                    gap_right = gap_w;
                else
                    gap_left = gap_w;
            }
            if (draw_h != album_h_pt)
                gap_tb = (album_h_pt - draw_h) * 0.5;
            const double left = odd ? B : 0;
            p.fill_picture = box(left, D, album_w_pt, album_h_pt);
            if (gap_left > 0)
                p.strips.push_back(box(left, D, gap_left, album_h_pt));
            if (gap_right > 0)
                p.strips.push_back(box(left + gap_left + draw_w, D, gap_right, album_h_pt));
            if (gap_tb > 0) {
                const double sx = odd ? B - A : 0;
                p.strips.push_back(box(sx, D, draw_w + A, gap_tb));
                p.strips.push_back(box(sx, D + gap_tb + draw_h, draw_w + A, gap_tb));
            }
            p.photo = box((odd ? B - A : 0) + gap_left, D + gap_tb, draw_w + A, draw_h);
            // The extension lies in the binding margin: one wider than the margin is cut at
            // the cell's edge, so that it never prints across the gutter onto the page beside
            // it (the run tells it).
            const double reach = std::min(A, B);
            p.clip = box(odd ? B - reach : 0, D, album_w_pt + reach, album_h_pt);
        } else {
            double w = album_w_pt, h = album_h_pt;
            if (!p.fill.isEmpty()) {
                w = pts(image.m_width);
                h = pts(image.m_height) / parts;
            }
            const double X = w != album_w_pt ? (album_w_pt - w) / 2 : 0;
            double T = 0, U = 0;
            if (h != album_h_pt) {
                const double gap = album_h_pt - h;
                if (image.m_parts <= 1)
                    T = U = gap / 2;
                else if (odd)
                    T = gap;
                else
                    U = gap;
            }
            const double base = odd ? 0 : B - A; // the album page's lower edge, less the extension below it
            const double area = odd ? 0 : B;
            p.fill_picture = box(D, area, album_w_pt, album_h_pt);
            // Beside a photo narrower than its page the strips fill the gaps; beside one
            // wider than its page (X below 0) they run under its overhang, so the fill under
            // and over the photo is as wide as the photo.
            if (X != 0) {
                p.strips.push_back(box(D, base, X, album_h_pt + A));
                p.strips.push_back(box(D + X + w, base, X, album_h_pt + A));
            }
            if (T > 0)
                p.strips.push_back(box(D, area, album_w_pt, T));
            if (U > 0)
                p.strips.push_back(box(D, area + T + h, album_w_pt, U));
            p.photo = box(D + X, base + T, w, h + A);
            // A photo listed larger than its album page overhangs the picture area within
            // its cell, never onto the neighbour cell; so does the fill beside it.
            p.clip = box(0, 0, pts(l.ps_w), pts(l.ps_h));
        }
        clip_strips(p);
        p.target_w = pixels(p.photo.width());
        p.target_h = pixels(p.photo.height());
        return p;
    }

    engine::photo_request request_for(const layout& l, std::int64_t page) const
    {
        const auto& src = sources_[static_cast<std::size_t>(page - 1)];
        const auto& image = job_.images[static_cast<std::size_t>(src.pgi)];
        const placement p = place(l, page);
        engine::photo_request r;
        r.file = to_path(image.file);
        r.target_width = p.target_w;
        r.target_height = p.target_h;
        r.quality = static_cast<int>(std::clamp<std::int64_t>(job_.m_max_quality, 1, 100));
        if (image.m_parts >= 2) {
            const auto parts = image.m_parts, part = src.pgs;
            const double ext = extension_pixels(job_.m_extend_image, image.m_res, job_.unit);
            const bool ver = vertical();
            r.part = [parts, part, ext, ver](int w, int h) {
                const auto b = spread_part(w, h, parts, part, ext, ver);
                return engine::photo_box{b.x, b.y, b.width, b.height};
            };
        }
        if (job_.m_save_split)
            r.copy_to = split_folder_ / ("Page_" + std::to_string(page) + ".jpg");
        return r;
    }

    bool has_photo(std::int64_t page) const
    {
        if (!known(page))
            return false;
        return !job_.images[static_cast<std::size_t>(sources_[static_cast<std::size_t>(page - 1)].pgi)].file.isEmpty();
    }

    void write_sheets(const QStringList& plan)
    {
        if (asking()) {
            // Nothing is drawn; the sheet sizes the drawing leaves are what the next
            // group starts from.
            for (const auto& entry : plan)
                if (const auto cells = cells_of(entry); !cells.empty() && cells.front() >= 1)
                    size_sheet_from_image(l_, cells.front());
            return;
        }
        // The photographs in drawing order, with the sheet sizes each sheet will have.
        std::vector<engine::photo_request> requests;
        {
            layout l = l_;
            for (const auto& entry : plan) {
                const auto cells = cells_of(entry);
                if (!cells.empty())
                    size_sheet_from_image(l, cells.front());
                const auto slots_per_sheet =
                    static_cast<std::size_t>(std::trunc(leading_number(l.rows) * leading_number(l.columns)));
                for (std::size_t i = 0; i < slots_per_sheet && i < cells.size(); ++i)
                    if (has_photo(cells[i]))
                        requests.push_back(request_for(l, cells[i]));
            }
        }
        photo_pipeline photos(std::move(requests), threads_, [this] { return cancel_job(); });

        engine::pdf_engine pdf;
        engine::image_policy policy;
        policy.recompress = false; // photos come prepared at their size and quality
        policy.max_dpi = 0;
        policy.keep_alpha = false;
        policy.spool = true; // memory stays level however many photos an output holds
        pdf.set_image_policy(policy);
        fs::path temporary;
        fs::path target;
        const auto open_output = [&](const fs::path& final_name) {
            if (const QString refusal = not_replaceable(final_name); !refusal.isEmpty())
                stop_as_told(refusal);
            target = final_name;
            temporary = engine::temporary_beside(final_name);
            if (!pdf.create_document(temporary))
                stop(QStringLiteral("Unable to create ") + from_path(final_name) + QStringLiteral(": ") +
                     QString::fromStdString(pdf.last_error()));
            // Sheets are drawn in order and never gone back to: each goes to the file with its
            // photos as soon as it is drawn, while the workers prepare the next photos,
            // instead of the whole file after the last one. Where the file cannot be written
            // so, it is written at the end as before.
            if (options_.pages_as_they_finish)
                pdf.write_pages_as_they_finish();
        };
        const auto drop_output = [&] {
            pdf.free_document();
            std::error_code ignored;
            if (!temporary.empty())
                fs::remove(temporary, ignored);
            temporary.clear();
        };
        try {
            if (job_.m_combine_jpegs)
                open_output(group_file_);
            report_.progress(0);
            std::int64_t pv = 0;
            for (int ip = 0; ip < plan.size(); ++ip) {
                if (cancel_job())
                    break;
                const auto cells = cells_of(plan[ip]);
                const std::int64_t cell_page = cells.empty() ? 0 : cells.front();
                if (cell_page >= 1)
                    size_sheet_from_image(l_, cell_page);
                if (!job_.m_combine_jpegs) {
                    // Named after its first page; a sheet without pages is no output.
                    const auto named = std::find_if(cells.begin(), cells.end(), [this](auto c) { return known(c); });
                    if (named == cells.end())
                        continue;
                    const auto& src = sources_[static_cast<std::size_t>(*named - 1)];
                    open_output(unique_output(
                        parent_folder / to_path(sheet_output_name(job_.images[static_cast<std::size_t>(src.pgi)], src.pgs))));
                }
                sheet_failed_ = false;
                draw_sheet(pdf, photos, plan, ip, cells, pv);
                if (cancel_job())
                    break;
                if (!job_.m_combine_jpegs) {
                    if (sheet_failed_)
                        drop_output();
                    else
                        finish_output(pdf, temporary, target);
                }
            }
            if (cancel_job()) {
                drop_output();
                return;
            }
            if (job_.m_combine_jpegs)
                finish_output(pdf, temporary, target);
        } catch (...) {
            drop_output();
            throw;
        }
    }

    void finish_output(engine::pdf_engine& pdf, fs::path& temporary, const fs::path& target)
    {
        const bool closed = pdf.close_document();
        const QString error = QString::fromStdString(pdf.last_error());
        // What the sheets could not show as given (text the font cannot print) is reported.
        for (const std::string& warning : pdf.take_warnings())
            if (const QString note = QString::fromStdString(warning); !result_.notes.contains(note))
                result_.notes << note;
        pdf.free_document();
        std::error_code code;
        if (!closed || pdf.read_back_page_count(temporary) < 1) {
            fs::remove(temporary, code);
            temporary.clear();
            stop(QStringLiteral("Unable to write ") + from_path(target) + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        }
        fs::rename(temporary, target, code); // an old output is replaced only now
        if (code) {
            const std::error_code refused = code;
            const bool existed = fs::exists(target, code);
            fs::remove(temporary, code);
            temporary.clear();
            if (existed)
                stop_as_told(toolkit::delete_refused(from_path(target.filename()), refused));
            stop(QStringLiteral("Unable to write ") + from_path(target) + QStringLiteral(": ") +
                 toolkit::write_refused(refused));
        }
        temporary.clear();
        result_.pdf_out = from_path(target);
        result_.written << result_.pdf_out;
    }

    void draw_sheet(engine::pdf_engine& pdf, photo_pipeline& photos, const QStringList& plan, int ip,
                    const std::vector<std::int64_t>& cells, std::int64_t& pv)
    {
        pdf.append_page();
        pdf.set_page_width(pts(leading_number(l_.sh_wd)));
        pdf.set_page_height(pts(leading_number(l_.sh_ht)));
        const bool intent = !same_text(job_.m_render, "Rendering Intent None");
        if (intent) {
            engine::ext_gstate render_gs;
            if (same_text(job_.m_render, "Perceptual"))
                render_gs.rendering_intent = 1;
            else if (same_text(job_.m_render, "Saturation"))
                render_gs.rendering_intent = 3;
            else if (same_text(job_.m_render, "Absolute Calorimetric"))
                render_gs.rendering_intent = 0;
            else if (same_text(job_.m_render, "Relative Calorimetric"))
                render_gs.rendering_intent = 2;
            const auto render_gs_handle = pdf.create_ext_gstate(render_gs);
            pdf.save_state();
            pdf.set_ext_gstate(render_gs_handle);
        }
        const std::int64_t first = cells.empty() ? 0 : cells.front();
        if (first >= 1)
            draw_background(pdf, ip);

        const std::int64_t C = l_.column_count(), R = l_.row_count();
        const double row_start_x = mirror_odd_sheets_ && ip % 2 == 1
                                     ? pts(leading_number(l_.sh_wd)) - pts(l_.grid_left) - C * pts(l_.ps_w) -
                                           (C - 1) * pts(l_.g_x)
                                     : pts(l_.grid_left);
        double cell_x = row_start_x;
        double cell_y = job_.m_top_down ? pts((l_.ps_h + l_.g_y) * (R - 1) + l_.grid_bottom) : pts(l_.grid_bottom);
        std::int64_t grid_row = 1, grid_col = 1;
        const auto slots_per_sheet = static_cast<std::int64_t>(std::trunc(leading_number(l_.rows) * leading_number(l_.columns)));
        furniture_context ctx = context(ip, plan.size());
        for (std::int64_t ips = 1; ips <= slots_per_sheet; ++ips) {
            if (cancel_job())
                break;
            report_.progress(++pv);
            const std::int64_t cell_page = ips <= static_cast<std::int64_t>(cells.size()) ? cells[ips - 1] : 0;
            if (known(cell_page)) { // a page number the album does not have leaves its cell empty
                ctx.pages_on_sheet.push_back(box(cell_x, cell_y, pts(l_.ps_w), pts(l_.ps_h)));
                draw_cell(pdf, photos, ctx, cell_page, ip, grid_row, grid_col, cell_x, cell_y);
            }
            if (C > grid_col) {
                cell_x += pts(l_.ps_w + l_.g_x);
                ++grid_col;
            } else {
                ++grid_row;
                grid_col = 1;
                cell_x = row_start_x;
                cell_y += job_.m_top_down ? -pts(l_.ps_h + l_.g_y) : pts(l_.ps_h + l_.g_y);
            }
        }
        // Side by side the intent ends with the cells; the album laid out one page above the
        // other keeps it over its sheet furniture too.
        const bool intent_over_furniture = intent && vertical();
        if (intent && !intent_over_furniture)
            pdf.restore_state();
        if (!cancel_job())
            draw_sheet_furniture(pdf, ctx);
        if (intent_over_furniture)
            pdf.restore_state();
    }

    furniture_context context(int ip, qsizetype sheets)
    {
        furniture_context ctx;
        ctx.notes = &result_.notes;
        ctx.job = &job_;
        ctx.geometry = &l_;
        ctx.names = names_;
        ctx.ip = ip;
        ctx.r_page = ip + 1;
        ctx.sheets = sheets;
        ctx.selected = pages_.size();
        return ctx;
    }

    void fill_colour(engine::pdf_engine& pdf, const QString& cmyk_text, const std::vector<engine::rect>& rects)
    {
        const auto saved = pdf.color_space();
        pdf.set_color_space(engine::device_space::cmyk);
        const auto c = imposition::cmyk_from_text(cmyk_text);
        pdf.set_fill_color({c[0], c[1], c[2], c[3]});
        for (const auto& r : rects)
            pdf.rectangle(r.left, r.bottom, r.width(), r.height(), engine::paint::fill);
        pdf.set_color_space(saved);
    }

    void insert_picture(engine::pdf_engine& pdf, const QString& path, const engine::rect& r, const QString& what)
    {
        // The engine keeps one image object per distinct picture in a document.
        if (path.isEmpty() || pdf.insert_image(r.left, r.bottom, r.width(), r.height(), to_path(path)) < 0)
            result_.notes << what + QStringLiteral(" picture ") + path + QStringLiteral(" could not be used.");
    }

    void draw_background(engine::pdf_engine& pdf, int ip)
    {
        if (ip >= static_cast<int>(job_.pages.size()))
            return; // more sheets than rows: nothing to read
        const auto& info = job_.pages[static_cast<std::size_t>(ip)];
        const QString sheet_colour = info.m_v5;
        if (sheet_colour.isEmpty())
            return;
        const double w = pts(leading_number(l_.sh_wd)), h = pts(leading_number(l_.sh_ht));
        if (is_picture_name(sheet_colour)) {
            insert_picture(pdf, info.m_v8, box(0, 0, w, h), QStringLiteral("Sheet"));
            return;
        }
        // The list's "None" holds no four numbers: the sheet gets no ink (0 0 0 0). A name
        // the list does not hold paints nothing.
        const bool listed = std::any_of(job_.colour_names.begin(), job_.colour_names.end(),
                                        [&](const QString& n) { return n.compare(sheet_colour, Qt::CaseInsensitive) == 0; });
        if (!listed && !sheet_colour.startsWith(QLatin1Char('(')))
            return;
        fill_colour(pdf, resolve_fill(sheet_colour), {box(0, 0, w, h)});
    }

    void draw_cell(engine::pdf_engine& pdf, photo_pipeline& photos, furniture_context& ctx, std::int64_t cell_page, int ip,
                   std::int64_t cell_row, std::int64_t cell_column, double cell_x, double cell_y)
    {
        const std::int64_t cell_image = sources_[static_cast<std::size_t>(cell_page - 1)].pgi;
        const auto& image = job_.images[static_cast<std::size_t>(cell_image)];
        const QString& side = side_of(cell_page);
        ctx.c_page = job_.m_trans ? cell_page - 1 : cell_page;
        ctx.r_page = ip + 1;
        ctx.c_file = image.file.isEmpty() ? QString() : image.file.section(QLatin1Char('/'), -1);
        last_c_page_ = ctx.c_page;
        pdf.save_state();
        pdf.translate(cell_x, cell_y);
        if (job_.m_head) {
            const std::int64_t parity = ip % 2;
            const bool turn = (same_text(job_.m_row_col, "Column") && cell_column % 2 == parity) ||
                              (same_text(job_.m_row_col, "Row") && cell_row % 2 == parity);
            if (turn)
                pdf.rotate(180, pts(l_.ps_w), pts(l_.ps_h));
        }
        const bool blank = image.file.isEmpty();
        if (!blank) {
            const placement p = place(l_, cell_page);
            if (p.aext > pts(l_.bm) + 0.005)
                note_once(extension_cut_note());
            engine::prepared_photo photo = photos.next();
            if (!photo.ok) {
                if (cancel_job())
                    return;
                result_.failed_photos << image.file;
                const QString why = QStringLiteral("The photo ") + QString::fromStdString(photo.error);
                // A sheet of its own is left out and the others go on; a combined album
                // with a hole in it is no album.
                if (job_.m_combine_jpegs)
                    stop(why);
                result_.notes << why + QStringLiteral(" Its sheet was not written.");
                sheet_failed_ = true;
                pdf.restore_state();
                return;
            }
            if (!photo.copy_error.empty()) {
                ++result_.split_failures;
                result_.notes << QStringLiteral("Split image of page ") + QString::number(cell_page) +
                                     QStringLiteral(" not written: ") + QString::fromStdString(photo.copy_error);
            }
            const auto& info = static_cast<std::size_t>(cell_page) <= job_.pages.size()
                                   ? job_.pages[static_cast<std::size_t>(cell_page - 1)]
                                   : album_page_info{};
            if (!p.fill.isEmpty() && p.fill != QLatin1String("None")) {
                if (is_picture_name(p.fill))
                    insert_picture(pdf, info.m_v7, p.fill_picture, QStringLiteral("Fill"));
                else
                    fill_colour(pdf, p.fill, p.strips);
            }
            // The photo never reaches past its album page (and extension) onto a neighbour.
            pdf.save_state();
            pdf.rectangle(p.clip.left, p.clip.bottom, p.clip.width(), p.clip.height(), engine::paint::none);
            pdf.clip(engine::clip_rule::nonzero);
            const std::string& photo_blob = photo.jpeg;
            const auto* data = reinterpret_cast<const std::uint8_t*>(photo_blob.data());
            if (pdf.insert_image(p.photo.left, p.photo.bottom, p.photo.width(), p.photo.height(),
                                 std::span<const std::uint8_t>(data, photo_blob.size())) < 0)
                stop(QStringLiteral("The photo ") + ctx.c_file + QStringLiteral(" could not be placed: ") +
                     QString::fromStdString(pdf.last_error()));
            pdf.restore_state();
        }
        if (!blank || !job_.m_empty) {
            const auto saved = pdf.color_space();
            pdf.set_color_space(engine::device_space::cmyk);
            write_desc(pdf, ctx, 0, 0, side);
            if (same_text(image.m_default, "defaultf") || same_text(image.m_default, "defaultb"))
                write_default(pdf, ctx, 0, 0, QStringLiteral("e"), image.m_default.right(1).toLower());
            pdf.set_color_space(saved);
            if (job_.m_cut_marks) {
                // The marks stand outside the album page: along an edge of the page that is the
                // sheet's edge they lie off the sheet.
                const double sheet_w = pts(leading_number(l_.sh_wd)), sheet_h = pts(leading_number(l_.sh_ht));
                constexpr double edge = 0.01;
                if (cell_x <= edge || cell_y <= edge || cell_x + pts(l_.ps_w) >= sheet_w - edge ||
                    cell_y + pts(l_.ps_h) >= sheet_h - edge)
                    note_once(cut_marks_off_sheet_note());
                const auto before = pdf.color_space();
                pdf.set_color_space(engine::device_space::cmyk);
                if (vertical())
                    draw_crop_marks_ver(pdf, ctx, 0, 0, side, 5.67);
                else
                    draw_crop_marks(pdf, ctx, 0, 0, side, 5.67);
                pdf.set_color_space(before);
            }
        }
        pdf.restore_state();
    }

    void note_once(const QString& note)
    {
        if (!result_.notes.contains(note))
            result_.notes << note;
    }

    // Side by side the sheet line and the marks are drawn in CMYK; one above the other
    // they keep the sheet's own colour space, so the line's colour markers give colours
    // of that space (the marks' inks are CMYK texts and stay CMYK).
    void draw_sheet_furniture(engine::pdf_engine& pdf, const furniture_context& ctx)
    {
        const auto in_sheet_space = [&](const auto& draw) {
            if (vertical()) {
                draw();
                return;
            }
            const auto saved = pdf.color_space();
            pdf.set_color_space(engine::device_space::cmyk);
            draw();
            pdf.set_color_space(saved);
        };
        in_sheet_space([&] { write_desc(pdf, ctx, 0, 0, QStringLiteral("s")); });
        if (job_.mark_kind() >= 1 &&
            l_.s_pages.contains(QLatin1Char(',') + QString::number(last_c_page_) + QLatin1Char(',')))
            in_sheet_space([&] { draw_reg_marks(pdf, job_, l_); });
        if (!job_.m_sheet_outline)
            return;
        const std::int64_t C = l_.column_count(), R = l_.row_count();
        const double left = pts(l_.grid_left - l_.g_x / 2), bottom = pts(l_.grid_bottom - l_.g_y / 2);
        if (C > 1) {
            const double top = pts(l_.grid_bottom + R * l_.ps_h + (R - 1) * l_.g_y + l_.g_y / 2);
            double x = left;
            for (std::int64_t i = 1; i <= C + 1; ++i, x += pts(l_.ps_w + l_.g_x)) {
                pdf.move_to(x, bottom);
                pdf.line_to(x, top);
            }
        }
        if (R > 1) {
            const double right = pts(l_.grid_left + C * l_.ps_w + (C - 1) * l_.g_x + l_.g_x / 2);
            double y = bottom;
            for (std::int64_t i = 1; i <= R + 1; ++i, y += pts(l_.ps_h + l_.g_y)) {
                pdf.move_to(left, y);
                pdf.line_to(right, y);
            }
        }
        if (C > 1 || R > 1)
            pdf.paint_path(engine::paint::stroke);
    }

    // Every output goes to the print folder whole: copied under a temporary name, then renamed.
    void copy_to_print_folder()
    {
        const QString chosen = job_.print_folder_now ? job_.print_folder_now->get() : job_.m_print_folder_name;
        if (chosen.isEmpty())
            return;
        const fs::path folder = to_path(chosen);
        for (const auto& file : result_.written) {
            const fs::path from = to_path(file);
            const fs::path to = folder / from.filename();
            const fs::path part = engine::temporary_beside(to);
            std::error_code code;
            fs::copy_file(from, part, fs::copy_options::overwrite_existing, code);
            if (!code)
                fs::rename(part, to, code);
            if (code) {
                fs::remove(part, code);
                result_.notes << QStringLiteral("Unable to copy ") + file + QStringLiteral(" to the print folder.");
            }
        }
    }

    album_job job_; // a copy: the texts filled for a page group replace the job's from there on
    run_report& report_;
    const std::function<bool(const QString&)>* ask_ = nullptr; // set while only asking
    const fill_placeholders* fill_ = nullptr;
    album_job* answers_ = nullptr;
    album_result& result_;
    run_options options_;
    layout l_;
    std::vector<page_source> sources_;
    QStringList sides_;
    int threads_ = 1;
    album_names names_;
    QString c_substrate;   // the substrate or lamination of the group being written
    QString group_entry_;  // the group's page numbers
    QStringList registered_; // the group's pages that count as printed once written
    QStringList pages_;
    bool no_album_size_ = false;
    bool mirror_odd_sheets_ = false;
    fs::path parent_folder;
    fs::path split_folder_;
    bool split_ready_ = false;
    fs::path group_file_;
    QSet<QString> used_names_;
    std::int64_t last_c_page_ = 0;
    bool sheet_failed_ = false; // a photo of the sheet being drawn could not be used
};

} // namespace

void ask_before_run(album_job& job, const std::function<bool(const QString& question)>& ask,
                    const fill_placeholders& fill)
{
    job.declined_group = -1;
    job.clear_split_folder = false;
    job.filled_from_group.clear();
    const album_job asked = job;
    no_report quiet;
    album_result scratch;
    try {
        album_run run(asked, quiet, scratch, {});
        run.ask_questions(ask, fill, job);
    } catch (...) {
        // The run would stop here: no further question.
    }
}

namespace {

// Runs `body` of a run of `job` laid out as `hor_ver` says; a stop or a failure reaches the
// report.
void run_as(const album_job& job, const QString& hor_ver, void (album_run::*body)(), run_report& report,
            album_result& result, const run_options& options)
{
    try {
        album_job laid_out = job;
        laid_out.m_hor_ver = hor_ver;
        album_run run(laid_out, report, result, options);
        (run.*body)();
    } catch (const run_stopped&) {
        // The report has the message.
    } catch (const std::exception& e) {
        report.failed(QStringLiteral("The album could not be made: ") + QString::fromStdString(e.what()) +
                      written_before(result));
    } catch (...) {
        report.failed(QStringLiteral("The album could not be made.") + written_before(result));
    }
}

} // namespace

void album_hor_Run(const album_job& job, run_report& report, album_result& result, const run_options& options)
{
    run_as(job, QStringLiteral("Hor"), &album_run::album_hor_Run, report, result, options);
}

void album_ver_Run(const album_job& job, run_report& report, album_result& result, const run_options& options)
{
    run_as(job, QStringLiteral("Ver"), &album_run::album_ver_Run, report, result, options);
}

void run_album(const album_job& job, run_report& report, album_result& result, const run_options& options)
{
    if (same_text(job.m_hor_ver, "Hor"))
        album_hor_Run(job, report, result, options);
    else
        album_ver_Run(job, report, result, options);
}

namespace {

QString report_line(const album_job& job, const album_result& result)
{
    const QString total = QString::number(job.total_pages());
    if (!job.m_combine_jpegs || result.written.isEmpty())
        return QString::number(result.written.size()) + QStringLiteral(" PDFs created.");
    const auto real = std::count_if(result.pdf_pages.begin(), result.pdf_pages.end(),
                                    [](const QString& p) { return p != QLatin1String("0"); });
    const QString name = QString::fromStdU16String(fs::path(result.pdf_out.toStdU16String()).filename().u16string());
    if (QString::number(real) == total || (job.m_alb_wd.isEmpty() && job.m_alb_ht.isEmpty()))
        return QStringLiteral("PDF ") + name + QStringLiteral(" created with ") + total + QStringLiteral(" pages.");
    if (!job.m_separate_substrate && !job.m_separate_lamination)
        return QStringLiteral("PDF ") + name + QStringLiteral(" created with ") + QString::number(real) +
               QStringLiteral(" of ") + total + QStringLiteral(" pages.");
    if (result.out_files > 1)
        return QString::number(result.out_files) + QStringLiteral(" PDFs created for ") + result.album +
               QLatin1Char('.');
    return QStringLiteral("1 PDF created for ") + result.album + QLatin1Char('.');
}

} // namespace

QString completion_report(const album_job& job, const album_result& result)
{
    // What did not stop the run but is missing (split images, fill pictures) follows the line.
    QStringList lines{report_line(job, result)};
    if (result.split_failures > 0)
        lines << QString::number(result.split_failures) + QStringLiteral(" split images could not be written.");
    for (const auto& note : result.notes)
        if (!note.startsWith(QLatin1String("Split image")))
            lines << note;
    return lines.join(QLatin1Char('\n'));
}

} // namespace album
