// The window's side of an album job, as functions the album window calls: the checks of
// its action button, the questions before a job and the page groups of the job copy.
#pragma once

#include "album/album_job.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace album {

// What the action button's checks read of the window.
struct start_state {
    std::int64_t image_rows = 0;
    std::int64_t pages = 1;        // the album pages the rows make (a Split below 1 makes none)
    bool trans = false;
    QStringList substrates;        // the substrate list ("paper")
    QString first_split;           // "Split" of the first image row
    bool duplex = false;
    bool separate_substrate = false;
    QStringList page_substrates;   // "Substrate" of every page row
    QString sh_wd, sh_ht;
    QString quality;               // "JPEG Quality" as typed
    QString output_folder;         // the folder outputs go to (chosen or the images' own)
    bool running = false;          // a job of the window is still running
};

/// The first check that fails, as the message to show; empty when the job may start.
QString check_start(const start_state& s);

/// "There is one warning. Proceed ?", "There are 3 warnings. Proceed ?"; empty for none.
QString warnings_question(std::int64_t warnings);
/// A duplex album whose page count cannot pair off asks to add a blank page.
bool needs_blank_page(bool duplex, bool trans, const QString& total);
inline constexpr const char* blank_page_question = "Number of pages are not even. Add blank page at the end ?";
inline constexpr const char* blank_page_added = "Blank page added. Please check all Page Information and proceed";
/// The row a blank page adds: the corrected size when there is one, else the row before's.
album_image blank_page_row(double cor_wd, double cor_ht, const album_image& before);
/// The album name without Combine Images: the first image's file name without extension.
QString first_image_name(const QString& file);

// The page groups of a job: one per substrate or lamination, or one for all pages.
struct page_row {
    QString page;       // album page number
    QString substrate;
    QString lamination;
};
void make_groups(album_job& job, const QList<page_row>& rows, const QStringList& paper,
                 const QStringList& lamination);

} // namespace album
