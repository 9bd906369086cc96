#pragma once
// A folder of photographs as a customer hands them in, the album job made of it, and a
// headless driver that asks the album's questions and runs it on a worker, as the window
// does.
#include "album/album_job.h"
#include "album/album_run.h"
#include "common/test_support.h"
#include "engine/photo_fixtures.h"

#include <QCoreApplication>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>

namespace album_test {

namespace fs = std::filesystem;

// Eleven square photographs and a 2:1 panorama split into two pages: twelve album pages.
// Photo 3 is large (scaled down to its placed size), 8 is CMYK, 9 is stored sideways with
// orientation 6 (its red mark shows at the top left when upright), 10 is a PNG with a
// transparent border, 11 is the panorama (four coloured quarters).
inline std::vector<album::album_image> make_photos(const fs::path& folder)
{
    using photo_test::solid;
    fs::create_directories(folder);
    std::vector<album::album_image> images;
    const auto add = [&](const std::string& name, const std::string& bytes, double w_mm, std::int64_t res,
                         std::int64_t parts) {
        photo_test::write(folder / name, bytes);
        images.push_back({QString::fromStdString((folder / name).string()), w_mm, 200, res, parts, {}});
    };
    const std::uint8_t shades[][3] = {{230, 40, 40}, {40, 200, 40}, {40, 40, 230}, {230, 230, 40},
                                      {40, 230, 230}, {230, 40, 230}, {120, 120, 120}};
    for (int i = 0; i < 7; ++i) {
        const int size = i == 2 ? 3200 : 400;
        add("p0" + std::to_string(i + 1) + ".jpg",
            photo_test::jpeg(solid(size, size, {shades[i][0], shades[i][1], shades[i][2]})), 200, size * 254 / 2000,
            1);
    }
    add("p08_cmyk.jpg", photo_test::jpeg(solid(400, 400, {255, 0, 0, 0})), 200, 51, 1);
    // Stored sideways: the stored bottom-left corner becomes the top left when turned.
    auto sideways = solid(400, 400, {250, 250, 250});
    for (int y = 320; y < 400; ++y)
        for (int x = 0; x < 80; ++x) {
            auto* p = &sideways.pixels[(static_cast<std::size_t>(y) * 400 + x) * 3];
            p[0] = 255, p[1] = 0, p[2] = 0;
        }
    add("p09_exif6.jpg", photo_test::with_orientation(photo_test::jpeg(sideways, 95), 6), 200, 51, 1);
    add("p10.png", photo_test::png_with_hole(400, 200, QColor(0, 0, 255)), 200, 51, 1);
    // Upper half: red on the left, blue on the right; lower half green and yellow.
    auto pano = solid(800, 400, {0, 0, 255});
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x) {
            auto* p = &pano.pixels[(static_cast<std::size_t>(y) * 800 + x) * 3];
            const bool left = x < 400, upper = y < 200;
            p[0] = (left && upper) || (!left && !upper) ? 255 : 0;
            p[1] = upper ? 0 : 255;
            p[2] = upper && !left ? 255 : 0;
        }
    add("p11_pano.jpg", photo_test::jpeg(pano, 95), 400, 51, 2);
    return images;
}

inline QString page_list(std::int64_t pages)
{
    QString out = QStringLiteral(",");
    for (std::int64_t i = 1; i <= pages; ++i)
        out += QString::number(i) + QLatin1Char(',');
    return out;
}

// The album of the acceptance scenario: 200 x 200 pages on 320 x 450 sheets.
inline album::album_job acceptance_job(const fs::path& in, const fs::path& out)
{
    album::album_job job;
    job.images = make_photos(in);
    const auto pages = job.total_pages();
    job.pages.resize(static_cast<std::size_t>(pages));
    job.pgo = album::page_sides(pages, false);
    QString group;
    for (std::int64_t i = 1; i <= pages; ++i)
        group += QString::number(i) + QLatin1Char(' ');
    job.groups << group;
    job.group_names << QString();
    job.m_alb_wd = job.m_alb_ht = QStringLiteral("200");
    job.m_bind_margin = 10;
    job.m_extend_image = 3;
    job.m_sh_wd = QStringLiteral("320");
    job.m_sh_ht = QStringLiteral("450");
    job.m_gutter_x = job.m_gutter_y = 5;
    job.m_auto_rotate = true;
    job.m_desc_loc = QStringLiteral("At Bottom");
    job.m_desc_margin = 8;
    job.m_desc = QStringLiteral("[album]^[pageof]^[customer]^^^^^[order] [sheet]/[sheets]^");
    job.m_cut_marks = true;
    job.m_opa_cnc = 1;
    job.m_opa_dia = 4;
    job.m_s_margin = 3;
    job.m_t_margin = 12.5;
    job.m_w_margin = 2;
    job.m_ex_pages = page_list(pages);
    job.m_select_pages = page_list(pages);
    job.m_sheet_outline = true;
    job.m_combine_jpegs = true;
    job.m_output_folder_name = QString::fromStdString(out.string());
    job.user_text = QStringLiteral("Smith Wedding~1234~Smith");
    job.m_font_name = job.default_font = QStringLiteral("DejaVu Sans");
    job.date_text = [] { return QStringLiteral("18-12-2026"); };
    return job;
}

struct outcome {
    std::string status;
    std::string message;
    album::album_result result;
    QStringList questions;
    QStringList told; // the messages the run showed while it went on
};

// Runs the album on a worker as the window does: its questions are asked first and
// answered from `answers` (No once they run out). `meanwhile` is called on every turn of
// the wait.
inline outcome run(album::album_job job, std::deque<bool> answers = {},
                   const std::function<void(album::kept_report&)>& meanwhile = {}, int threads = 2,
                   bool pages_as_they_finish = true)
{
    outcome out;
    album::ask_before_run(job, [&](const QString& question) {
        out.questions << question;
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    });
    album::kept_report report;
    album::run_options options;
    options.threads = threads;
    options.pages_as_they_finish = pages_as_they_finish;
    std::thread worker([&] { album::run_album(job, report, out.result, options); });
    while (report.status() == album::kept_report::state::running) {
        if (meanwhile)
            meanwhile(report);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    out.status = report.status() == album::kept_report::state::finished ? "END" : "ERROR";
    out.message = report.message().toStdString();
    out.told = report.told();
    return out;
}

} // namespace album_test
