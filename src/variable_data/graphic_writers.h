#pragma once
// The field writers that draw graphics rather than text: shapes, lines, ticks, clip
// paths, images, PDF pages, barcodes and registration marks. Each is one row of
// default_field_writers().
#include "variable_data/field_writers.h"
#include "variable_data/gradient_chain.h"

namespace vd {

void write_var_rect(field_call& f);   // "Rectangle"
void write_var_circle(field_call& f); // "Circle"
void write_var_line(field_call& f);
void write_var_tick(field_call& f);
void write_var_clip(field_call& f);

void write_var_image(field_call& f);
/// The engine colour space a picture is placed in: the one its header names (grey, RGB,
/// CMYK; "other" for another count of channels), RGB for a file whose header is not read.
engine::device_space picture_space(const QString& file);
/// Why page `page` of the current import file cannot be placed for its content, which does
/// not decode (an output showing it would be refused when written); empty when it can.
QString damaged_page(engine::pdf_engine& pdf, int page);
void write_var_pdf(field_call& f);  // "PDF": file and page from the record
void write_var_fpdf(field_call& f); // "PDF Function": a page the run imported once

void write_var_barcode(field_call& f); // the eight symbologies, chosen by the field type

void draw_opa(field_call& f);
void draw_lmark(field_call& f);
void draw_toyo(field_call& f);
void draw_vertex(field_call& f);

} // namespace vd
