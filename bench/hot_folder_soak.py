#!/usr/bin/env python3
"""Soak of the hot folders: the real program left running, fed files in bursts.

The program runs as main() runs it (tests/app/program_run --hot-folders, the offscreen
platform) with a two-step hot-folder script (rotate every page, then number the pages
"n of N"), its data folder and Desktop in a folder of its own. The soak drops bursts of
files into "hot1_in": PDFs of 1 to 400 pages (--page-counts), one in twenty damaged
(nothing readable between a PDF's first and last lines), some under a name that an
earlier burst used (--repeat-every), and one file per burst written in three chunks with
pauses longer than the program's one-second tick (--pause). Between bursts it waits
until the program is idle (nothing left in "hot1_in" or "hot_temp").

Before the bursts, one file of the largest page count is processed alone (the probe):
its time from drop to result, and the event loop's longest stall meanwhile. The program
prints each time its event loop did not answer for more than 100 ms; the longest of the
whole soak is reported too.

It reports the program's resident memory (VmRSS), open file descriptors and threads at
start, when idle after each burst and at the end, and checks that every file is accounted
for exactly once: a copy in "hot1_ok" for each file dropped, a result in "hot1_out" for each
good one (the same page count, the first page turned to landscape), one log line for each
damaged one, nothing left in "hot1_in" or "hot_temp". At the end the program gets SIGTERM
and must end by itself. Exit code 0 when everything is accounted for.

Not part of CI: it runs for minutes on the real clock.

    bench/hot_folder_soak.py [--program build/tests/app/program_run] [--bursts 6]
                             [--per-burst 20] [--interval 30] [--page-counts 1,4,20,100,400]
                             [--repeat-every 6] [--pause 1.6]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROTATE = "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n"
PAGE_NUMBERS = (
    "add_text\r\nfield~|d_page~|num_start~1|of_pages~1|digits~1|only_selected~0|prefix_text~|"
    "suffix_text~|p_x~0|p_y~10|text_align~1|rot~0|p_lead~12|p_kern~|kern_align~0|font_name~0|"
    "text_size~10|increase_by~0|text_color_picker~1|text_col~0 0 0 1|fill_opacity~100|"
    "stroke_color_picker~0|stroke_col~|stroke_opacity~100|stroke_width~0|linear~1|radial~0|"
    "ang_menu~0|ang_rad~0|gradient_box~|odd_even~1,0,0,0|first_page~0|pg_no~All|pg_qty~|\r\n"
)


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def make_inputs(folder, page_counts):
    """PDFs of each page count, A4, text on every page; returns {pages: path}."""
    page = os.path.join(folder, "page.txt")
    with open(page, "w") as f:
        f.write("%%MediaBox 0 0 595 842\nBT /F1 24 Tf 72 720 Td (A page of the soak) Tj ET\n"
                "0 0 1 RG 20 20 555 802 re S\n")
    master = os.path.join(folder, "master.pdf")
    run(["mutool", "create", "-o", master] + [page] * max(page_counts))
    made = {}
    for n in page_counts:
        path = os.path.join(folder, "pages_%d.pdf" % n)
        run(["qpdf", master, "--pages", ".", "1-%d" % n, "--", path])
        made[n] = path
    return made


def sample(pid):
    """Resident memory in MiB, open descriptors and threads of a process."""
    rss_kib, threads = 0, 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss_kib = int(line.split()[1])
            elif line.startswith("Threads:"):
                threads = int(line.split()[1])
    fds = len(os.listdir("/proc/%d/fd" % pid))
    return rss_kib / 1024.0, fds, threads


def entries(folder):
    try:
        return sorted(n for n in os.listdir(folder) if not n.startswith("."))
    except FileNotFoundError:
        return []


def everything(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        found += [os.path.join(root, n) for n in files]
        found += [os.path.join(root, n) for n in dirs]
    return found


def pdf_pages_and_first_size(path):
    info = run(["pdfinfo", "-f", "1", "-l", "1", path])
    pages, size = None, None
    for line in info.splitlines():
        if line.startswith("Pages:"):
            pages = int(line.split()[1])
        elif line.startswith("Page    1 size:"):
            parts = line.split()
            size = (float(parts[3]), float(parts[5]))
    return pages, size


def write_slowly(source, f, pauses=2, pause_s=1.6):
    """Writes `source` to the open file `f` in pauses + 1 chunks, with pauses between, and
    closes it. The caller opens the file, so that it is there before the caller goes on: a
    later file of the same name waits for it instead of being overwritten by it."""
    data = open(source, "rb").read()
    step = max(1, len(data) // (pauses + 1))
    with f:
        for i in range(pauses + 1):
            chunk = data[i * step:] if i == pauses else data[i * step:(i + 1) * step]
            f.write(chunk)
            f.flush()
            if i < pauses:
                time.sleep(pause_s)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "tests", "app", "program_run"))
    parser.add_argument("--bursts", type=int, default=6)
    parser.add_argument("--per-burst", type=int, default=20)
    parser.add_argument("--interval", type=float, default=30.0, help="seconds from one burst's start to the next")
    parser.add_argument("--idle-timeout", type=float, default=300.0)
    parser.add_argument("--page-counts", default="1,4,20,100,400",
                        help="page counts of the good files, taken in turn")
    parser.add_argument("--repeat-every", type=int, default=6,
                        help="after the first burst, every n-th file takes a name an earlier burst used")
    parser.add_argument("--pause", type=float, default=1.6, help="seconds of each pause of the slow writer")
    parser.add_argument("--keep", action="store_true", help="keep the soak's folder (printed) even when all is well")
    args = parser.parse_args()
    page_counts = [int(n) for n in args.page_counts.split(",")]
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        sys.exit("no program_run at %s (build the tests, or give --program)" % program)

    work = tempfile.mkdtemp(prefix="vexa-hot-soak-")
    home, data = os.path.join(work, "home"), os.path.join(work, "data")
    hot = os.path.join(home, "Desktop", "hot folders")
    folders = {k: os.path.join(hot, v) for k, v in
               [("in", "hot1_in"), ("temp", "hot_temp"), ("out", "hot1_out"), ("ok", "hot1_ok")]}
    log = os.path.join(hot, "hot_log.txt")
    for d in [home, data, os.path.join(work, "inputs"), os.path.join(work, "runtime")]:
        os.makedirs(d, exist_ok=True)
    os.chmod(os.path.join(work, "runtime"), 0o700)
    inputs = make_inputs(os.path.join(work, "inputs"), page_counts)
    # Damaged: begins and ends as a PDF does, with nothing readable between.
    garbled = os.path.join(work, "inputs", "broken.pdf")
    with open(inputs[sorted(page_counts)[len(page_counts) // 2]], "rb") as f:
        whole = f.read()
    with open(garbled, "wb") as f:
        f.write(whole[:16] + b"\x00garbage" * 4000 + b"\n%%EOF\n")
    # Damaged too: a PDF's first and last kilobyte with zeros between.
    zeroed = os.path.join(work, "inputs", "zeroed.pdf")
    with open(zeroed, "wb") as f:
        f.write(whole[:16] + bytes(len(whole) - 16 - 1024) + whole[-1024:])
    script = os.path.join(work, "soak.sts")
    with open(script, "w", newline="") as f:
        f.write(ROTATE + PAGE_NUMBERS)

    env = dict(os.environ, HOME=home, XDG_DATA_HOME=data, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_RUNTIME_DIR=os.path.join(work, "runtime"), QT_QPA_PLATFORM="offscreen")
    output_path = os.path.join(work, "program_output.txt")
    output = open(output_path, "w")
    proc = subprocess.Popen([program, "--hot-folders", script], env=env, stdout=subprocess.PIPE,
                            stderr=output, text=True)
    running = threading.Event()
    stalls = []  # (monotonic time at the report, ms)

    def read_output():
        for line in proc.stdout:
            output.write(line)
            output.flush()
            if line.startswith("stall: "):
                stalls.append((time.monotonic(), int(line.split()[1])))
            if line.strip() == "message: hot folders running":
                running.set()

    threading.Thread(target=read_output, daemon=True).start()
    if not running.wait(180):
        proc.kill()
        sys.exit("the program did not start its hot folders; see " + output_path)

    samples = []  # (moment, files fed, rss MiB, fds, threads)

    def take(moment, fed):
        rss, fds, threads = sample(proc.pid)
        samples.append((moment, fed, rss, fds, threads))
        print("%-10s files %4d  rss %7.1f MiB  fds %4d  threads %3d" % (moment, fed, rss, fds, threads), flush=True)

    time.sleep(3)
    take("start", 0)
    peak_rss = 0.0
    expected_good = []  # page counts of the good files
    damaged_names = []
    fed = 0
    used_names = []

    def idle():
        return not entries(folders["in"]) and not everything(folders["temp"]) and len(entries(folders["ok"])) == fed

    # The probe: the largest file alone, from its drop to its result.
    biggest = max(page_counts)
    probe_start = time.monotonic()
    shutil.copyfile(inputs[biggest], os.path.join(folders["in"], "probe.pdf"))
    fed += 1
    expected_good.append(biggest)
    used_names.append("probe.pdf")
    while not idle() and time.monotonic() - probe_start < args.idle_timeout:
        peak_rss = max(peak_rss, sample(proc.pid)[0])
        time.sleep(0.1)
    probe_s = time.monotonic() - probe_start
    time.sleep(0.5)
    probe_stalls = [ms for at, ms in stalls if at >= probe_start]
    print("probe: %d pages in %.1f s from drop to result (the quiet period of the program included); "
          "longest stall %s ms, %d stalls over 100 ms %s"
          % (biggest, probe_s, max(probe_stalls) if probe_stalls else "<= 100", len(probe_stalls),
             sorted(probe_stalls, reverse=True)[:8]), flush=True)
    take("probe", fed)
    started = time.monotonic()
    for burst in range(args.bursts):
        burst_start = time.monotonic()
        slow = None
        for i in range(args.per_burst):
            n = fed + 1
            if n % 20 == 7:  # damaged: nothing readable between a PDF's first and last lines
                source = garbled if (n // 20) % 2 == 0 else zeroed
                name = "damaged_%03d.pdf" % n
                damaged_names.append(name)
            else:
                pages = page_counts[n % len(page_counts)]
                source = inputs[pages]
                expected_good.append(pages)
                # Every n-th good file takes a name an earlier burst used.
                name = "job_%03d.pdf" % n
                if burst > 0 and n % args.repeat_every == 0:
                    name = used_names[(n * 7) % len(used_names)]
                used_names.append(name)
            target = os.path.join(folders["in"], name)
            while os.path.exists(target):  # the earlier file of that name is still waiting
                time.sleep(0.5)
            if i == args.per_burst // 2 and source not in (garbled, zeroed):
                slow = threading.Thread(target=write_slowly, args=(source, open(target, "wb"), 2, args.pause))
                slow.start()
            else:
                shutil.copyfile(source, target)
            fed += 1
        if slow:
            slow.join()
        # Idle: every file of the burst taken and done, nothing under way.
        deadline = time.monotonic() + args.idle_timeout
        while time.monotonic() < deadline:
            peak_rss = max(peak_rss, sample(proc.pid)[0])
            if idle():
                break
            time.sleep(0.5)
        else:
            print("burst %d: not idle after %.0f s" % (burst + 1, args.idle_timeout), flush=True)
        time.sleep(2)
        take("idle %d" % (burst + 1), fed)
        rest = args.interval - (time.monotonic() - burst_start)
        if rest > 0 and burst + 1 < args.bursts:
            time.sleep(rest)
    elapsed = time.monotonic() - started
    time.sleep(40)  # idle pool threads end after 30 s
    take("end", fed)

    # Accounting.
    problems = []
    ok_copies = entries(folders["ok"])
    results = entries(folders["out"])
    if len(ok_copies) != fed:
        problems.append("%d copies in hot1_ok for %d files" % (len(ok_copies), fed))
    if len(results) != len(expected_good):
        problems.append("%d results in hot1_out for %d good files" % (len(results), len(expected_good)))
    pages_seen = []
    for name in results:
        pages, size = pdf_pages_and_first_size(os.path.join(folders["out"], name))
        pages_seen.append(pages)
        if size is None or size[0] <= size[1]:
            problems.append("%s: first page not turned (%s)" % (name, size))
    if sorted(pages_seen) != sorted(expected_good):
        problems.append("page counts of the results differ from the good files'")
    log_lines = open(log, encoding="utf-8", errors="replace").read().splitlines() if os.path.exists(log) else []
    for name in damaged_names:
        stem = name[: -len(".pdf")]
        hits = [line for line in log_lines if stem in line]
        if len(hits) != 1:
            problems.append("%s: %d log lines" % (name, len(hits)))
    other_lines = [line for line in log_lines if not any(n[: -len(".pdf")] in line for n in damaged_names)]
    if entries(folders["in"]):
        problems.append("left in hot1_in: %s" % entries(folders["in"]))
    if everything(folders["temp"]):
        problems.append("left in hot_temp: %s" % everything(folders["temp"]))

    proc.send_signal(signal.SIGTERM)
    try:
        code = proc.wait(60)
    except subprocess.TimeoutExpired:
        proc.kill()
        code = "did not end within 60 s of SIGTERM"
    if code != 0:
        problems.append("exit after SIGTERM: %s" % code)

    repeated = len(used_names) - len(set(used_names))
    print()
    print("files fed %d in %.0f s (%d bursts of %d): %d good, %d damaged, %d under a repeated name"
          % (fed, elapsed, args.bursts, args.per_burst, len(expected_good), len(damaged_names), repeated))
    print("hot1_ok %d, hot1_out %d, log lines %d (%d about damaged files), peak rss %.1f MiB, exit %s"
          % (len(ok_copies), len(results), len(log_lines), len(log_lines) - len(other_lines), peak_rss, code))
    idles = [s for s in samples if s[0].startswith("idle")]
    if len(idles) >= 2 and idles[-1][1] > idles[0][1]:
        per100 = 100.0 / (idles[-1][1] - idles[0][1])
        print("from the first idle to the last: rss %+.2f MiB, fds %+.2f, threads %+.2f per 100 files"
              % ((idles[-1][2] - idles[0][2]) * per100, (idles[-1][3] - idles[0][3]) * per100,
                 (idles[-1][4] - idles[0][4]) * per100))
        # A least-squares slope over every idle sample, less sensitive to one sample's noise.
        xs = [s[1] for s in idles]
        mean_x = sum(xs) / len(xs)
        sxx = sum((x - mean_x) ** 2 for x in xs)
        fit = []
        for k in (2, 3, 4):
            ys = [s[k] for s in idles]
            mean_y = sum(ys) / len(ys)
            fit.append(100.0 * sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / sxx)
        print("fitted over the %d idle samples: rss %+.2f MiB, fds %+.2f, threads %+.2f per 100 files"
              % (len(idles), fit[0], fit[1], fit[2]))
    all_stalls = [ms for _, ms in stalls]
    print("event loop: %d stalls over 100 ms, the longest %s ms"
          % (len(all_stalls), max(all_stalls) if all_stalls else "<= 100"))
    for line in other_lines:
        print("log: " + line)
    for p in problems:
        print("PROBLEM: " + p)
    if not problems and not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("kept for a look: " + work)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
