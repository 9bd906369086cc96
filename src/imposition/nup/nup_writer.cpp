/*
 * Hands one input file to one of three writers; turn is tested first, so it wins when tumble is
 * ticked too, and plain n-up is the fallback.
 */
#include "imposition/nup/nup_writer.h"

namespace imposition {

bool write_ups(const nup_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
               const QString& input, nup_result& result, const QStringList& run_inputs)
{
    if (settings.turn)
        return write_turn(settings, pdf, reporter, input, result, run_inputs);
    if (settings.tumble)
        return write_tumble(settings, pdf, reporter, input, result, run_inputs);
    return write_nup(settings, pdf, reporter, input, result, run_inputs);
}

} // namespace imposition
