// A run that reports through the desktop layer, which a header it includes brings in:
// the layer check must name it.
#include "album/album_report.h"

void report_done()
{
    ui::message("done");
}
