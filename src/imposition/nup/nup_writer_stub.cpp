// Placeholder entry points until the writers land; each refuses the run.
#include "imposition/nup/nup_writer.h"

namespace imposition {

namespace {
// Sets only the error text; the other fields of `result` keep what the caller left in them. The
// constant false lets each writer return this call directly.
bool not_ready(nup_result& result)
{
    result.error = QStringLiteral("Imposition is not available yet.");
    return false;
}
} // namespace

// The unnamed parameters go unused: no page is read and no progress or cancellation is reported.
bool write_nup(const nup_settings&, engine::pdf_engine&, nup_reporter&, const QString&,
               nup_result& result, const QStringList&)
{
    return not_ready(result);
}
bool write_turn(const nup_settings&, engine::pdf_engine&, nup_reporter&, const QString&,
                nup_result& result, const QStringList&)
{
    return not_ready(result);
}
bool write_tumble(const nup_settings&, engine::pdf_engine&, nup_reporter&, const QString&,
                  nup_result& result, const QStringList&)
{
    return not_ready(result);
}
// Gives the input name back unchanged, so both names are equal; the writers above never use it.
QString nup_output_name(const QString& input)
{
    return input;
}

} // namespace imposition
