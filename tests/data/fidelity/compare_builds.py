#!/usr/bin/env python3
"""Replays every tool step run_script can replay over a table of awkward inputs through two
builds of run_script, and compares what each wrote (byte for byte, the /ID blanked; a
Ghostscript output as qpdf expands it, its time stamps blanked) and what each said (exit
code and printed lines). Every PDF the second build writes is also run through
qpdf --check. A case that differs is run again through the second build, to tell a change
from output that differs from run to run.

    awkward_inputs.py INPUTS
    compare_builds.py --old OLD/run_script --new NEW/run_script --inputs INPUTS --work WORK
                      [--jobs 8] [--filter REGEX] [--keep]

Also copy the 2,000-page benchmark inputs into INPUTS as bench18.pdf and bench2000.pdf
(bench_engine_impose leaves them in the temporary folder) for the steps run on them too.
Lines: "same NAME [rc, files, seconds]", "DIFF NAME" with what differs, "CHECK NAME FILE"
for a written file qpdf finds fault with; the last line counts them.

The manual imposition window takes no script step: its cases ("manual_...") work the window
by hand (run_script --manual LAYOUT, and with --back for the backs), with a layout file made
for each input from its page count and sizes (as mutool shows them). A build whose
run_script has no --manual or --back (it prints its usage and exits with 2) is told as
"NEW ONLY NAME", and the new build's output is only checked. JPEG files that differ are
told with their sizes in pixels and components as well."""
import argparse, concurrent.futures as cf, hashlib, os, re, shutil, subprocess, sys, time

HERE = os.path.dirname(os.path.abspath(__file__))

def unescape(s):
    return s.replace("\\r", "\r").replace("\\n", "\n").replace("\\t", "\t")


def base_steps():
    steps = {}
    for line in open(os.path.join(HERE, "tool_steps.txt"), encoding="utf-8"):
        line = line.rstrip("\n")
        if line and not line.startswith("#"):
            k, v = line.split("\t", 1)
            steps[k] = unescape(v)
    return steps


E = "\r\n"
EXTRA = {
    "rot90_some": "rotate" + E + "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~1,0,0,0,0,0|ex_pages~2-4,7|" + E,
    "rot_b": "rotate" + E + "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,1,0,0,0,0|ex_pages~All|" + E,
    "rot_d": "rotate" + E + "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,0,1,0,0|ex_pages~Odd|" + E,
    "rot_e": "rotate" + E + "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,0,0,1,0|ex_pages~Even|" + E,
    "rot_f": "rotate" + E + "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,0,0,0,1|ex_pages~All|" + E,
    "flip_h": "rotate" + E + "rotate_flip~0,1|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|" + E,
    "flip_v": "rotate" + E + "rotate_flip~0,1|hor_ver~0,1|rot~0|sides~0,0,1,0,0,0|ex_pages~1,3|" + E,
    "sel_range": "page" + E + "even_odd~1,0,0,0,0,0,0,0,0|ex_pages~2-5,1,9-99|back~0|last_page~0|inter_pages~1|" + E,
    "sel_one": "page" + E + "even_odd~1,0,0,0,0,0,0,0,0|ex_pages~1|back~0|last_page~0|inter_pages~1|" + E,
    "sel_dup": "page" + E + "even_odd~1,0,0,0,0,0,0,0,0|ex_pages~2,2,2,1|back~0|last_page~0|inter_pages~1|" + E,
    "sel_1000": "page" + E + "even_odd~1,0,0,0,0,0,0,0,0|ex_pages~1-1000|back~0|last_page~0|inter_pages~1|" + E,
    "sel_none": "page" + E + "even_odd~1,0,0,0,0,0,0,0,0|ex_pages~500-600|back~0|last_page~0|inter_pages~1|" + E,
    "page_b": "page" + E + "even_odd~0,1,0,0,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|" + E,
    "page_c": "page" + E + "even_odd~0,0,1,0,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|" + E,
    "page_f": "page" + E + "even_odd~0,0,0,0,0,1,0,0,0|ex_pages~2|back~0|last_page~0|inter_pages~1|" + E,
    "page_g": "page" + E + "even_odd~0,0,0,0,0,0,1,0,0|ex_pages~2|back~0|last_page~0|inter_pages~1|" + E,
    "page_i": "page" + E + "even_odd~0,0,0,0,0,0,0,0,1|ex_pages~3|back~0|last_page~0|inter_pages~1|" + E,
    "page_back": "page" + E + "even_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~1|last_page~1|inter_pages~1|" + E,
    "dup_pagewise": "duplicate" + E + "pg_no~|delete_others~0|times~3|page_wise~1|" + E,
    "dup_some": "duplicate" + E + "pg_no~1,3-4|delete_others~0|times~2|page_wise~1|" + E,
    "blank_last": "blank_page" + E + "fblanks~|lblanks~2|ablanks~1|pg_after~2|vblanks~|vpage~|mblanks~|" + E,
    "blank_m": "blank_page" + E + "fblanks~|lblanks~|ablanks~|pg_after~|vblanks~|vpage~|mblanks~4|" + E,
    "opacity_some": "opacity" + E + "stroke_opacity_value~50|fill_opacity_value~20|same_value~0|ex_pages~2-3|" + E,
    "split3": "split" + E + "hor_ver~1,0|direction~1,0|val_type_button~1,0,0|parts~1,1,1|cover~0|olap~0mm|"
              "font_size~10|margin~0mm|desc~|sides~0,0,1,0|pg_no~|ignore_other_pages~0|" + E,
    "split_v": "split" + E + "hor_ver~0,1|parts~1,2|" + E,
    "scale_full": "scale" + E + "max~0|min~0|values~1|Percentage~0|s_width~210mm|s_height~297mm|p_width~|p_height~|"
                  "exact_size~0|crop_size~0|stretch_size~1|fill_color_picker~2|fill_col~0 0 0 0|"
                  "repeat_size~0|stretch_side~0|sides~1,0,0,0|pg_no~All|" + E,
    "scale_pct": "scale" + E + "max~0|min~0|values~0|Percentage~1|p_width~73.3|p_height~61.7|pg_no~All|" + E,
    "resize_set": "resize" + E + "as_bleed_pdf~0|as_bleed_jpeg~0|common~0|set_size~1|crop_page~0|topm~|"
                  "leftm~max|rightm~300mm|bottomm~|cut_mark_length~|fill_color_picker~2|fill_col~0 0 0 0|"
                  "font_size~10|desc~|anchor~0,0,0,0,1,0,0,0,0|sides~0,0,1,0|pg_no~All|" + E,
    "resize_crop": "resize" + E + "as_bleed_pdf~1|as_bleed_jpeg~0|common~1|set_size~0|crop_page~1|topm~3mm|leftm~3mm|"
                   "rightm~3mm|bottomm~3mm|cut_mark_length~5mm|fill_color_picker~2|fill_col~0 0 0 0|font_size~10|"
                   "desc~x|anchor~1,0,0,0,0,0,0,0,0|sides~0,0,1,0|pg_no~2-3" + E,
    "add_text_full": "add_text" + E + "field~|d_page~|num_start~3|of_pages~1|digits~1|only_selected~0|prefix_text~Folio |"
                     "suffix_text~ [filename]$second line|p_x~-20|p_y~30|text_align~2|rot~10|p_lead~8|p_kern~|"
                     "kern_align~0|font_name~3|text_size~24|increase_by~0|text_color_picker~12|text_col~Gradient|"
                     "fill_opacity~80|stroke_color_picker~3|stroke_col~0 1 1 0|stroke_opacity~100|stroke_width~0.5|"
                     "linear~1|radial~0|ang_menu~0|ang_rad~0|gradient_box~1 0 0 0,0^0 0 1 0,1|odd_even~0,0,1,0|"
                     "first_page~0|pg_no~All|pg_qty~" + E,
    "add_text_ph": "add_text" + E + "field~|d_page~|num_start~1|of_pages~1|digits~3|only_selected~0|"
                   "prefix_text~[page]/[pageof] [filename] [outfile] [date] |suffix_text~ [PAGE] [pageOf]|p_x~20|p_y~15|pg_no~All" + E,
    "add_text_sel": "add_text" + E + "field~|num_start~5|of_pages~0|digits~2|only_selected~1|prefix_text~No. |"
                    "p_x~-30|p_y~-10|text_align~1|pg_no~2-3,5" + E,
    "add_text_num": "add_text" + E + "field~1|d_page~2|num_start~|of_pages~1|digits~1|prefix_text~|suffix_text~|p_x~100mm|p_y~0mm|font_type~2" + E,
    "split_desc": "split" + E + "hor_ver~1,0|direction~0,1|val_type_button~1,0,0|parts~1,1|cover~0|olap~2mm|"
                  "font_size~8|margin~5mm|desc~Job 7 [page]|sides~1,1,1,1|pg_no~|ignore_other_pages~0|" + E,
    "split_some": "split" + E + "hor_ver~0,1|direction~1,0|val_type_button~1,0,0|parts~1,1,1|cover~1|olap~0mm|"
                  "font_size~10|margin~3mm|desc~x|sides~0,0,1,0|pg_no~2|ignore_other_pages~1|" + E,
    "shapes_full": "shapes" + E + "line_box~0,1,0,0,0|anchor~4|p_x1~40|p_y1~-60|p_x2~60|p_y2~30|p_a~15|p_r~5|r_n~2|"
                   "r_x~0|r_y~-40|stroke_color_picker~3|stroke_opacity~100|fill_color_picker~12|"
                   "fill_opacity~100|stroke_col~0 1 1 0|fill_col~Gradient|p_t~2|dash~1|dash_string~2 1,0|"
                   "linear~0|radial~1|ang_menu~0|ang_rad~1.02|gradient_box~1 0 0 0^0$0 0 1 0^1|"
                   "odd_even~0,0,0,1|pg_no~1,3" + E,
    "opa_full": "opa_marks" + E + "opa_cnc~1|opa_dia~4|top_margin~13.5|side_margin~3|white~2|opa_color~0|"
                "opa_value~0 0 0 1|bar_code~0|" + E,
    "gang_pt": "gang" + E + "sh_wd~300pt|sh_ht~2000pt|prt_wd~250pt|prt_ht~1900pt|" + E,
    "single_margin": "single_copy" + E + "sh_wd~220mm|sh_ht~310mm|prt_wd~215mm|prt_ht~305mm|left_margin~150mm|" + E,
    "sig_custom": "signature" + E + "signature_type~0|sides~2|rows~1|columns~2|sec_pages~4|custom~4 1^2 3|"
                  "cut_marks~0|section~0|job_desc~|" + E,
    "ups_job": "ups" + E + "job_desc~JOB 7|" + E,
    "ups_bench": "ups" + E + "sh_wd~420.00mm|sh_ht~594.00mm|prt_wd~410.00mm|prt_ht~584.00mm|rows~2|columns~2|" + E,
    "pdf_jpeg_odd": "pdf_jpeg" + E + "pg_no~Odd|jpeg_res~20|cspace~2|folder_choice~0|" + E,
    "pdf_jpeg_all": "pdf_jpeg" + E + "pg_no~|jpeg_res~30|cspace~0|folder_choice~1|" + E,
    "pdf_jpeg_cmyk": "pdf_jpeg" + E + "pg_no~1-2|jpeg_res~15|cspace~1|folder_choice~0|" + E,
    "pdf_jpeg_gray_some": "pdf_jpeg" + E + "pg_no~2,4-5,9-12|jpeg_res~36|cspace~2|folder_choice~0|" + E,
    "pdf_jpeg_fine": "pdf_jpeg" + E + "pg_no~1|jpeg_res~150|cspace~0|folder_choice~0|" + E,
    "optimize_gray": "optimize_pdf" + E + "flatten~0|convert_gray~1|text_outline~0|low_res~0|image_res~|jpeg_quality~90|" + E,
    "optimize_low": "optimize_pdf" + E + "flatten~1|convert_gray~0|text_outline~0|low_res~1|image_res~150|jpeg_quality~80|" + E,
    "blank_pdf": "blank_pdf" + E + "page_width~100mm|page_height~50mm|page_nos~2|" + E,
    # two steps: the second step's libraries are first used after the loader's tables went
    "rot_then_jpeg": "rotate" + E + "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|" + E +
                     "pdf_jpeg" + E + "pg_no~1-2|jpeg_res~20|cspace~0|folder_choice~0|" + E,
    "text_then_ups_then_jpeg": "add_text" + E + "field~1|p_x~20.00mm|p_y~15.00mm|" + E + "ups" + E +
                               "auto~1|columns~2|rows~2|side_lay~1|" + E + "pdf_jpeg" + E +
                               "pg_no~1|jpeg_res~10|cspace~2|folder_choice~0|" + E,
}

SEQ_J = "pdf_jpeg" + E + "pg_no~1-2|jpeg_res~20|cspace~0|folder_choice~0|" + E
SEQ_O = "optimize_pdf" + E + "flatten~0|convert_gray~1|text_outline~0|low_res~0|image_res~|jpeg_quality~90|" + E
SEQ_A = "jpeg_pdf" + E + "sh_wd~320.00|sh_ht~450.00|combine_jpegs~1|split_jpeg~0|alb_wd~300.00|alb_ht~200.00|max_res~200|max_quality~90|album_name~Bench|order_no~1|cust_name~Customer" + E
SEQUENCES = {
    "opt_then_jpeg": SEQ_O + SEQ_J,
    "jpeg_then_album": "Description~seq" + E + SEQ_J + SEQ_A,
    "bw_then_opt_then_jpeg": "page" + E + "even_odd~0,0,0,0,0,0,0,0,1|ex_pages~|back~0|last_page~0|inter_pages~1|" + E + SEQ_O + SEQ_J,
    "rot_then_opt": "rotate" + E + "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|" + E + SEQ_O,
}
ALBUM = {
    "album": "Description~album" + E + "jpeg_pdf" + E + "sh_wd~320.00|sh_ht~450.00|combine_jpegs~1|split_jpeg~0|"
             "alb_wd~300.00|alb_ht~200.00|max_res~200|max_quality~90|album_name~Bench|order_no~1|cust_name~Customer" + E,
    "album_plain": "Description~album" + E + "jpeg_pdf" + E + "combine_jpegs~1|split_jpeg~0" + E,
    "album_split": "Description~album" + E + "jpeg_pdf" + E + "combine_jpegs~0|split_jpeg~1" + E,
}

VD_ROWS = ["Text\t6\t25\t*\t0\t70\t*\t[Name]\tDejaVu Sans\t11\t0 0 0 1,None,.25,100,100,0\t*",
           "Text\t6\t18\t*\t0\t*\t*\tTel. [Phone]\tDejaVu Sans\t8\t0 0 0 1,None,.25,100,100,0\t*"]
VD_TAIL = ("|num_start~1|digits~5|use_as_template~1|pg_no~1|layout~1|sheetx~210|sheety~297|cols~2|rows~5|cardx~85|"
           "cardy~55|gutterx~5|guttery~2|marginl~15|marginb~7|bleed~0|reg_mark~2|rm_width~4|rm_height~4|rm_offset~2|"
           "qty_per_file~|var_start~[|var_end~]|pref_unit~mm|" + E)
VD = {
    "vd_text": "variable_data" + E + "variable_box~" + "#".join(VD_ROWS) + VD_TAIL,
    "vd_codes": "variable_data" + E + "variable_box~" + "#".join(VD_ROWS + [
        "Code 128\t52\t30\t*\t0\t28\t8\t[$number]\tDejaVu Sans\t0\tNone,0 0 0 1,,100,100,0\t*",
        "QR Code\t60\t8\t*\t0\t18\t*\t[Name] [$number]\tDejaVu Sans\t0\tNone,0 0 0 1,,100,100,0\t*"]) + VD_TAIL,
}

SMALL = ["inherit_objstm.pdf", "sizes_objstm.pdf", "uniform8_objstm.pdf", "uniform5.pdf", "deep.pdf", "deep_objstm.pdf",
         "hashes.pdf", "hashes_objstm.pdf", "links.pdf", "links_objstm.pdf", "oddboxes.pdf", "rotated.pdf",
         "fontimg.pdf", "fontimg_objstm.pdf", "linearized.pdf", "updated.pdf", "encrypted_owner.pdf",
         "a#b c\u00e9.pdf", "tree_odd.pdf", "tree_odd_objstm.pdf", "rare_keys.pdf", "rare_keys_objstm.pdf", "[pageof] [page].pdf"]
DAMAGED = ["bad_startxref.pdf", "bad_offsets.pdf", "truncated.pdf", "no_xref.pdf", "missing_parts.pdf",
           "wrong_count.pdf", "empty.pdf", "not_a_pdf.pdf", "encrypted.pdf"]
BIG = ["bench18.pdf", "bench2000.pdf"]
PAIRS = [("tree_odd_objstm.pdf", "rare_keys.pdf"), ("rare_keys_objstm.pdf", "deep_objstm.pdf"), ("deep_objstm.pdf", "hashes_objstm.pdf"), ("links.pdf", "fontimg.pdf"), ("oddboxes.pdf", "rotated.pdf"),
         ("hashes.pdf", "bad_offsets.pdf"), ("links_objstm.pdf", "links.pdf"), ("truncated.pdf", "deep.pdf")]
MULTI = {"combine", "interleave", "combine_hor", "combine_blank", "labels"}
# Steps run on the 2,000-page files too.
BIG_STEPS = {"rotate", "select", "sel_1000", "reverse", "duplicate", "split", "tile", "scale", "resize", "add_text",
             "ups_bench", "page_e", "blank_page", "opacity", "rot90_some", "sel_range", "dup_pagewise", "shapes"}


def stem(i):
    return i[:-4]


MANUAL_HEAD = "320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n%s\n%d\n"


BOUNDS_JS = """var doc = new PDFDocument(scriptArgs[0]);
for (var i = 0; i < doc.countPages() && i < 60; i++) { var b = doc.loadPage(i).bound(); print((b[2] - b[0]) + " " + (b[3] - b[1])); }
"""


def shown_sizes(path):
    """The first 60 pages' sizes as MuPDF shows them (crop box, turn and unit), in millimetres,
    up to the first it cannot read; None when it reads none."""
    script = os.path.join(args.work, "bounds.js")
    if not os.path.exists(script):
        open(script, "w").write(BOUNDS_JS)
    p = subprocess.run(["mutool", "run", script, path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    sizes = []
    for line in p.stdout.decode("latin-1").split("\n"):
        m = re.match(r"([\d.e+-]+) ([\d.e+-]+)$", line.strip())
        if m:
            sizes.append(("%.2f" % (float(m.group(1)) / 72 * 25.4), "%.2f" % (float(m.group(2)) / 72 * 25.4)))
    return sizes or None


def manual_layout(kind, path):
    """The layout file of a manual case over the input at `path`."""
    sizes = shown_sizes(path) or [("210.00", "297.00")]
    w, h = sizes[0]
    if kind == "first":  # page 1 at every quarter turn on sheet 1; scaled, at 30 degrees and oversize on 2
        rows = ["1~%s~%s~1~~10~470~0.4" % (w, h), "1~%s~%s~1~90~170~10~0.4" % (w, h),
                "1~%s~%s~1~180~150~470~0.4" % (w, h), "1~%s~%s~1~270~310~240~0.4" % (w, h),
                "1~%s~%s~2~30~60~300~0.3" % (w, h), "1~%s~%s~2~X~10~10~1" % (w, h),
                "1~%s~%s~2~~-40~500~1" % (w, h)]
        return MANUAL_HEAD % ("0", 2) + "^".join(rows)
    if kind == "all":  # every page at its size, four to a sheet, each a quarter turn on from the one before
        rows = []
        for i, (pw, ph) in enumerate(sizes):
            slot = i % 4
            rows.append("%d~%s~%s~%d~%s~%d~%d~0.35" % (i + 1, pw, ph, i // 4 + 1, ["", "90", "180", "270"][slot],
                                                     [20, 180, 150, 310][slot], [220, 10, 460, 250][slot]))
        return MANUAL_HEAD % ("1", (len(sizes) + 3) // 4) + "^".join(rows)
    if kind == "beyond":  # a page the input does not have: refused
        return MANUAL_HEAD % ("0", 1) + "1~%s~%s~1~~10~300~1^%d~%s~%s~1~~20~300~1" % (w, h, len(sizes) + 1, w, h)
    if kind == "no_sheet":  # a row on no sheet, one not placed: one empty sheet
        return MANUAL_HEAD % ("0", 1) + "1~%s~%s~~~~~1^1~%s~%s~1~~~~1" % (w, h, w, h)
    if kind == "no_size":  # no scale, a negative one, and no width: nothing drawn, told
        return MANUAL_HEAD % ("0", 1) + "1~%s~%s~1~~10~300~^1~%s~%s~1~~200~300~-1^1~~%s~1~~10~450~1" % (w, h, w, h, h)
    return "not a layout"


MANUAL = ["first", "all", "beyond", "no_sheet", "no_size", "damaged"]


def all_cases(inputs_dir):
    steps = base_steps()
    steps.update(EXTRA)
    cases = []
    for k, step in steps.items():
        if k == "blank_pdf":
            cases.append((k, step, []))
            continue
        if k in MULTI:
            for a, b in PAIRS + [("bench18.pdf", "bench2000.pdf")]:
                cases.append(("%s__%s+%s" % (k, stem(a), stem(b)), step, [a, b]))
            continue
        ins = SMALL + DAMAGED + (BIG if k in BIG_STEPS else [])
        if k.startswith("optimize"):
            ins = ["deep.pdf", "fontimg.pdf", "hashes_objstm.pdf", "truncated.pdf"]
        if k.startswith("pdf_jpeg") or k.endswith("jpeg"):
            ins = SMALL + DAMAGED
        for i in ins:
            cases.append(("%s__%s" % (k, stem(i)), step, [i]))
        # several files at once
        if k in ("rotate", "select", "scale", "pdf_jpeg_odd", "rot_then_jpeg", "add_text", "ups"):
            cases.append(("%s__several" % k, step, ["deep.pdf", "truncated.pdf", "hashes_objstm.pdf", "links.pdf"]))
    for k in ("pdf_jpeg_odd", "pdf_jpeg_cmyk"):
        for i in BIG:
            cases.append(("%s__%s" % (k, stem(i)), steps[k], [i]))
    for k, step in SEQUENCES.items():
        for i in ["deep.pdf", "fontimg.pdf", "links_objstm.pdf", "truncated.pdf"]:
            cases.append(("%s__%s" % (k, stem(i)), step, [i]))
        cases.append(("%s__several" % k, step, ["deep.pdf", "rotated.pdf", "fontimg_objstm.pdf"]))
    for k, step in ALBUM.items():
        cases.append((k + "_then_jpeg__photos", step + SEQ_J, ["photo_rgb.jpg", "photo_gray.jpg"]))
        cases.append((k + "__photos", step, ["photo_rgb.jpg", "photo_gray.jpg"]))
        cases.append((k + "__photo_and_pdf", step, ["photo_rgb.jpg", "deep.pdf"]))
    for kind in MANUAL:
        for i in SMALL + DAMAGED + (["bench18.pdf"] if kind == "all" else []):
            cases.append(("manual_%s__%s" % (kind, stem(i)), kind, [i], "manual"))
    for kind in ("first", "all"):  # the backs of the same layouts
        for i in SMALL:
            cases.append(("manual_%s_back__%s" % (kind, stem(i)), kind, [i], "back"))
    # A replayed variable-data step takes its template alone from its files (no data file):
    # --yes answers that it runs without one.
    for k, step in VD.items():
        cases.append((k + "_then_jpeg__deep", step + SEQ_J, ["deep.pdf"]))
        for card in ["deep.pdf", "hashes_objstm.pdf", "oddboxes.pdf", "fontimg.pdf", "truncated.pdf", "rotated.pdf"]:
            cases.append(("%s__%s" % (k, stem(card)), step, [card]))
    return cases


ap = argparse.ArgumentParser()
ap.add_argument("--old", required=True)
ap.add_argument("--new", required=True)
ap.add_argument("--inputs", required=True)
ap.add_argument("--work", required=True)
ap.add_argument("--jobs", type=int, default=6)
ap.add_argument("--filter", default="")
ap.add_argument("--keep", action="store_true")
args = ap.parse_args()

ID = re.compile(rb"/ID ?\[ ?<[0-9a-fA-F]*> ?<[0-9a-fA-F]*> ?\]")


GS = [(re.compile(rb"\(D:\d{14}[^)]*\)"), b"(D:)"), (re.compile(rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[^<]*"), b"T"),
      (re.compile(rb"uuid:[0-9a-f-]+"), b"uuid:")]


def norm(path):
    if path.endswith("_Optimized.pdf"):  # compressed: compared as qpdf expands it
        data = subprocess.run(["qpdf", "--qdf", "--static-id", "--object-streams=disable", path, "-"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    else:
        data = open(path, "rb").read()
    if not path.lower().endswith(".pdf"):
        return data
    data = ID.sub(b"/ID []", data)
    if path.endswith("_Optimized.pdf"):  # Ghostscript stamps the time of the run
        for pattern, blank in GS:
            data = pattern.sub(blank, data)
    return data


def check(path):
    p = subprocess.run(["qpdf", "--check", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = p.stdout.decode("utf-8", "replace")
    return "" if p.returncode == 0 and "WARNING" not in text else text.strip().split("\n")[0][:200]


def run(build, case, tag):
    name, step, inputs = case[:3]
    by_hand = len(case) > 3
    folder = os.path.join(args.work, name, tag)
    shutil.rmtree(folder, ignore_errors=True)
    job = os.path.join(folder, "job")
    os.makedirs(job); os.makedirs(os.path.join(folder, "home")); os.makedirs(os.path.join(folder, "data"))
    script = os.path.join(folder, "step.sts")
    if by_hand:
        open(script, "wb").write(manual_layout(step, os.path.join(args.inputs, inputs[0])).encode())
        argv = [build, "--manual", script, "--yes"] + (["--back"] if case[3] == "back" else [])
    else:
        open(script, "wb").write(step.encode())
        argv = [build, "--yes", script]
    originals = {}
    for i in inputs:
        src = os.path.join(args.inputs, i)
        dst = os.path.join(job, i)
        shutil.copyfile(src, dst)
        originals[i] = hashlib.sha256(open(src, "rb").read()).hexdigest()
        argv.append(dst)
    env = dict(os.environ, HOME=os.path.join(folder, "home"), XDG_DATA_HOME=os.path.join(folder, "data"),
               QT_QPA_PLATFORM="offscreen")
    t = time.time()
    try:
        p = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        rc, out = p.returncode, p.stdout
    except subprocess.TimeoutExpired as e:
        rc, out = "timeout", e.stdout or b""
    took = time.time() - t
    out = out.replace(folder.encode(), b"<F>")
    out = re.sub(rb"\.[0-9a-f]{12}\.tmp", b".X.tmp", out)
    files = {}
    for root, _, names in os.walk(folder):
        for n in names:
            full = os.path.join(root, n)
            rel = os.path.relpath(full, folder)
            if rel == "step.sts":
                continue
            if rel.startswith("job/") and rel[4:] in originals and \
                    hashlib.sha256(open(full, "rb").read()).hexdigest() == originals[rel[4:]]:
                continue
            files[rel] = hashlib.sha256(norm(full)).hexdigest()
    return {"rc": rc, "out": out, "files": files, "took": took, "folder": folder}


def jpeg_size(path):
    """A JPEG's width, height and components, from its frame header."""
    data = open(path, "rb").read()
    i = 2
    while i + 9 < len(data) and data[i] == 0xFF:
        marker, length = data[i + 1], int.from_bytes(data[i + 2:i + 4], "big")
        if marker in (0xC0, 0xC1, 0xC2):
            return "%dx%d/%d" % (int.from_bytes(data[i + 7:i + 9], "big"), int.from_bytes(data[i + 5:i + 7], "big"), data[i + 9])
        i += 2 + length
    return "?"


def compare(case):
    old = run(args.old, case, "old")
    new = run(args.new, case, "new")
    if len(case) > 3 and old["rc"] == 2 and b"usage:" in old["out"]:
        for f in sorted(new["files"]):
            if f.endswith(".pdf") and f.startswith("job/"):
                bad_check = check(os.path.join(new["folder"], f))
                if bad_check:
                    print("CHECK %s %s: %s" % (case[0], f, bad_check), flush=True)
        return case[0], None, "", old, new
    diffs = []
    if old["rc"] != new["rc"]:
        diffs.append("exit %s vs %s" % (old["rc"], new["rc"]))
    if old["out"] != new["out"]:
        diffs.append("output text differs:\n  old: %r\n  new: %r" % (old["out"][-600:], new["out"][-600:]))
    if set(old["files"]) != set(new["files"]):
        diffs.append("files differ: old %s new %s" % (sorted(old["files"]), sorted(new["files"])))
    for f in sorted(set(old["files"]) & set(new["files"])):
        if old["files"][f] != new["files"][f]:
            sizes = ""
            if f.lower().endswith(".jpg"):
                sizes = " (%s vs %s)" % (jpeg_size(os.path.join(old["folder"], f)), jpeg_size(os.path.join(new["folder"], f)))
            diffs.append("bytes differ: " + f + sizes)
    note = ""
    for f in sorted(new["files"]):
        if f.endswith(".pdf") and f.startswith("job/"):
            bad_check = check(os.path.join(new["folder"], f))
            if bad_check:
                print("CHECK %s %s: %s" % (case[0], f, bad_check), flush=True)
    if diffs:
        again = run(args.new, case, "new2")
        if again["files"] != new["files"] or again["out"] != new["out"]:
            note = " (the new build differs from itself too)"
    elif not args.keep:
        shutil.rmtree(os.path.join(args.work, case[0]), ignore_errors=True)
    return case[0], diffs, note, old, new


cases = [c for c in all_cases(args.inputs) if re.search(args.filter, c[0])]
print("%d cases" % len(cases), flush=True)
bad = 0; same = 0; only = 0; t0 = time.time()
with cf.ThreadPoolExecutor(args.jobs) as pool:
    for name, diffs, note, old, new in pool.map(compare, cases):
        files = len(new["files"])
        if diffs is None:
            only += 1
            last = new["out"].strip().split(b"\n")[-1][:200].decode("utf-8", "replace")
            print("NEW ONLY %s [rc %s, %d files, %.2fs] %s" % (name, new["rc"], files, new["took"], last), flush=True)
        elif diffs:
            bad += 1
            print("DIFF %s%s [rc %s/%s, %d files]" % (name, note, old["rc"], new["rc"], files))
            for d in diffs:
                print("   " + d)
        else:
            same += 1
            last = new["out"].strip().split(b"\n")[-1][:200].decode("utf-8", "replace") if new["rc"] else ""
            print("same %s [rc %s, %d files, %.2fs/%.2fs] %s" % (name, new["rc"], files, old["took"], new["took"], last), flush=True)
print("%d same, %d differ, %d new only, %.0fs" % (same, bad, only, time.time() - t0))
