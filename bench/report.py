#!/usr/bin/env python3
"""Turns the benchmark results into one table (used by scripts/bench).

Native figures are Google Benchmark medians of thread CPU time over the
repetitions (robust against other work on the machine); Wine figures are
medians of wall-clock time per round trip (two processes take part), and
their ratios the median of the per-repetition ratios (each repetition
interleaves ours and the floor in short blocks).
The ratio is ours / reference; lower is better. Nothing is asserted.
Beside the Wine round trips: the window-system calls the operation makes in
steady state (counted by kelvo_window_calls on the in-process window system;
under Wine each is a round trip to the window server, and the "one call"
rows say what that costs).
"""

import argparse
import json
import os
import sys

KIB = 1024


def load_native(path):
    """run_name -> {'time_ns': median cpu time, 'entry': raw entry}"""
    if not path or not os.path.exists(path):
        return {}, {}
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    results = {}
    for entry in data.get("benchmarks", []):
        if entry.get("error_occurred"):
            results[entry["run_name"]] = {"error": entry.get("error_message", "error")}
            continue
        aggregate = entry.get("aggregate_name")
        if entry.get("run_type") == "aggregate" and aggregate != "median":
            continue
        if entry["run_name"] in results and aggregate != "median":
            continue
        results[entry["run_name"]] = {
            "time_ns": entry["cpu_time"] * scale[entry.get("time_unit", "ns")],
            "entry": entry,
        }
    return results, data.get("context", {})


def load_wine(path):
    if not path or not os.path.exists(path):
        return {}, {}
    with open(path) as f:
        data = json.load(f)
    results = {r["name"]: {"time_ns": r["median_ns"], "entry": r} for r in data.get("results", [])}
    return results, data.get("context", {})


def find(results, prefix):
    """The result whose name is `prefix` or starts with `prefix` + '/'."""
    for name, value in results.items():
        if name == prefix or name.startswith(prefix + "/"):
            return name, value
    return None, None


def fmt_time(ns):
    if ns is None:
        return "-"
    if ns < 1e3:
        return "%.0f ns" % ns
    if ns < 1e6:
        return "%.2f us" % (ns / 1e3)
    return "%.2f ms" % (ns / 1e6)


def size_label(size):
    size = int(size)
    if size >= KIB and size % KIB == 0:
        return "%d KiB" % (size // KIB)
    return "%d B" % size


class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, ours, reference, ref_ns, ratio, target, met, calls=""):
        self.rows.append([figure, ours, reference, ref_ns, ratio, target, met, calls])

    def pair(self, figure, results, ours_name, ref_name, ref_label, target, calls="", paired=False):
        _, ours = find(results, ours_name)
        _, ref = find(results, ref_name)
        if ours is None and ref is None:
            return
        ours_ns = ours.get("time_ns") if ours else None
        ref_ns = ref.get("time_ns") if ref else None
        errors = [v["error"] for v in (ours, ref) if v and "error" in v]
        if errors:
            self.add(figure, "-", ref_label, "-", "skipped: " + errors[0], fmt_target(target), "", calls)
            return
        ratio = ours_ns / ref_ns if ours_ns and ref_ns else None
        if paired and ours and ref and "entry" in ours and "entry" in ref:
            # Repetitions measured side by side: the median of their ratios.
            a, b = ours["entry"]["samples_ns"], ref["entry"]["samples_ns"]
            if len(a) == len(b) and a:
                ratios = sorted(x / y for x, y in zip(a, b))
                k = len(ratios)
                ratio = ratios[k // 2] if k % 2 else (ratios[k // 2 - 1] + ratios[k // 2]) / 2
        met = "" if target is None or ratio is None else ("yes" if ratio <= target else "NO")
        self.add(figure, fmt_time(ours_ns), ref_label, fmt_time(ref_ns),
                 "-" if ratio is None else "%.2f" % ratio, fmt_target(target), met, calls)

    def print(self, out):
        header = ["Figure", "Ours", "Reference", "Reference time", "Ours/ref", "Target", "Met", "Window calls/op"]
        widths = [max(len(str(r[i])) for r in self.rows + [header]) for i in range(len(header))]
        line = "  ".join("-" * w for w in widths)
        fmt = lambda r: "  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip()
        print(fmt(header), file=out)
        print(line, file=out)
        for row in self.rows:
            print(fmt(row), file=out)


def load_calls(path):
    """operation name -> (total, 'Function xN, ...')"""
    if not path or not os.path.exists(path):
        return {}
    with open(path) as f:
        data = json.load(f)
    calls = {}
    for op in data.get("operations", []):
        detail = ", ".join("%s x%d" % (k, v) if v != 1 else k for k, v in sorted(op["calls"].items()))
        calls[op["name"]] = (op["total"], detail)
    return calls


def fmt_calls(calls, name):
    if name not in calls:
        return ""
    total, detail = calls[name]
    return "%d (%s)" % (total, detail)


def fmt_target(target):
    return "-" if target is None else "<= %.2f" % target


def add_wine_rows(table, wine, wine_context, calls, placement):
    peers = (
        ("answering_peer", "answering peer", "peer_floor", 1.05, 1.05),
        ("messenger_sim", "messenger_sim.exe", "sim_floor", 1.15, 1.10),
    )
    for peer, label, floor, facade_target, request_target in peers:
        floor_label = "raw WM_COPYDATA ping-pong (%s+%s B)" % (
            wine_context.get(floor + "_request_bytes", 0), wine_context.get(floor + "_answer_bytes", 0))
        for kind, what, target, op in (
                ("facade", "facade selection", facade_target, "facade_select/steady"),
                ("request", "ClientIpc::Request", request_target, "request/steady")):
            ours_name = "wine_round_trip/%s/%s" % (peer, kind)
            raw_name = "wine_round_trip/%s/raw" % peer
            table.pair("Wine, %s: %s vs %s" % (placement, what, label), wine, ours_name, raw_name, floor_label,
                       target, fmt_calls(calls, op), paired=True)
    for name, value in sorted(wine.items()):
        if not name.startswith("wine_call/"):
            continue
        table.add("  Wine, %s, one call: %s" % (placement, name.split("/", 1)[1]), fmt_time(value["time_ns"]),
                  "-", "-", "-", "-", "")


def describe_wine(out, wine_context, placement):
    if not wine_context:
        return
    print("Wine, %s: %s round trips per repetition, %s repetitions, late answers %s, failures %s; typical "
          "request %s B, answer %s B" % (
              placement, wine_context.get("round_trips"), wine_context.get("repetitions"),
              wine_context.get("late_answers"), wine_context.get("failures"), wine_context.get("request_bytes"),
              wine_context.get("answer_bytes")), file=out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", default="")
    parser.add_argument("--native-masked", default="")
    parser.add_argument("--wine", default="", help="the Wine pass with every process on one CPU")
    parser.add_argument("--wine-spread", default="", help="the Wine pass as the scheduler places the processes")
    parser.add_argument("--wine-msvc", default="", help="the Wine pass of the MSVC-ABI build, on one CPU")
    parser.add_argument("--wine-x64", default="",
                        help="the Wine pass of the 64-bit library against the 32-bit simulator, on one CPU")
    parser.add_argument("--pinned-cpu", default="", help="the CPU of the pinned pass")
    parser.add_argument("--cpu", default="")
    parser.add_argument("--repetitions", default="?")
    parser.add_argument("--calls", default="", help="kelvo_window_calls output")
    parser.add_argument("--calls-before", default="", help="the same, of an earlier build, for comparison")
    parser.add_argument("--load-start", default="", help="/proc/loadavg when the run began")
    parser.add_argument("--load-end", default="", help="/proc/loadavg when it ended")
    args = parser.parse_args()

    native, context = load_native(args.native)
    masked, _ = load_native(args.native_masked)
    wine, wine_context = load_wine(args.wine)
    wine_spread, wine_spread_context = load_wine(args.wine_spread)
    wine_x64, wine_x64_context = load_wine(args.wine_x64)
    wine_msvc, wine_msvc_context = load_wine(args.wine_msvc)
    calls = load_calls(args.calls)
    table = Table()
    sizes = [64, 1024, 65536]

    for op, target in (("encrypt", 1.2), ("decrypt", 1.5)):
        for size in sizes:
            table.pair("AES-256-CBC %s %s, AES instructions" % (op, size_label(size)), native,
                       "aes256cbc_%s/ours/%d" % (op, size), "aes256cbc_%s/openssl/%d" % (op, size),
                       "OpenSSL EVP", target if size >= KIB else None)
    for op in ("encrypt", "decrypt"):
        for size in sizes:
            table.pair("AES-256-CBC %s %s, portable" % (op, size_label(size)), masked,
                       "aes256cbc_%s/ours_portable/%d" % (op, size),
                       "aes256cbc_%s/openssl_noaesni/%d" % (op, size),
                       "OpenSSL EVP, AES masked", 1.5 if size >= KIB else None)
    for op, ref in (("encode", "EVP_EncodeBlock"), ("decode", "EVP_DecodeBlock")):
        for size in sizes:
            table.pair("base64 %s %s" % (op, size_label(size)), native, "base64_%s/ours/%d" % (op, size),
                       "base64_%s/openssl/%d" % (op, size), ref, 1.0 if size >= KIB else None)
    for part, what in (("request", "record -> encrypted envelope"), ("answer", "envelope -> status + record")):
        name, _ = find(native, "codec_%s/ours" % part)
        size = " (%s B)" % name.rsplit("/", 1)[1] if name else ""
        table.pair("message codec %s%s: %s" % (part, size, what), native, "codec_%s/ours" % part,
                   "codec_%s/rapidjson_openssl" % part, "RapidJSON + OpenSSL", 1.0)
    table.pair("round trip, in-process simulator (native stand-in)", native, "round_trip/ours",
               "round_trip/raw_copydata", "raw WM_COPYDATA ping-pong", None)
    table.pair("facade selection, in-process simulator (native stand-in)", native, "round_trip/facade",
               "round_trip/ours", "ClientIpc::Request, same simulator", None)

    name, memory = find(native, "round_trip_memory/ours")
    if memory and "entry" in memory:
        e = memory["entry"]
        growth = e.get("rss_growth_kib", 0.0)
        figure = "resident memory growth, %d round trips (pending after: %d, failures: %d)" % (
            e.get("round_trips", 0), e.get("pending_after", -1), e.get("failures", -1))
        table.add(figure, "%.0f KiB" % growth, "-", "-", "-", "<= 1024 KiB", "yes" if growth <= 1024 else "NO")
    elif memory:
        table.add("resident memory growth", "-", "-", "-", "skipped: " + memory.get("error", ""), "<= 1024 KiB", "")

    wine_passes = [(wine, wine_context, "one CPU (%s)" % args.pinned_cpu if args.pinned_cpu else "one CPU")]
    if wine_spread:
        wine_passes.append((wine_spread, wine_spread_context, "spread over the CPUs"))
    if wine_msvc:
        wine_passes.append((wine_msvc, wine_msvc_context, "MSVC ABI, one CPU"))
    if wine_x64:
        wine_passes.append((wine_x64, wine_x64_context, "x64 library, x86 messenger_sim.exe, one CPU%s" % (
            " (%s)" % args.pinned_cpu if args.pinned_cpu else "")))
    for results, pass_context, placement in wine_passes:
        if results:
            add_wine_rows(table, results, pass_context, calls, placement)

    out = sys.stdout
    cpu = args.cpu or context.get("cpu_model", "unknown")
    print("CPU: %s (%s cores)" % (cpu, context.get("num_cpus") or os.cpu_count() or "?"), file=out)
    print("Medians of %s repetitions; native: thread CPU time per operation, Wine: wall clock per round trip" % (
        args.repetitions), file=out)
    if args.load_start or args.load_end:
        print("Load (/proc/loadavg, 1/5/15 min): at start %s; at end %s" % (
            " ".join(args.load_start.split()[:3]) or "?", " ".join(args.load_end.split()[:3]) or "?"), file=out)
    if calls:
        print("Window-system calls per operation (in-process window system): %s" % "; ".join(
            "%s %d" % (name, total) for name, (total, _) in calls.items()), file=out)
    describe_wine(out, wine_context, "one CPU")
    describe_wine(out, wine_spread_context, "spread")
    describe_wine(out, wine_x64_context, "x64 library, x86 messenger_sim.exe, one CPU")
    describe_wine(out, wine_msvc_context, "MSVC ABI, one CPU")
    if wine_context or wine_spread_context or wine_x64_context or wine_msvc_context:
        print("Wine ratios: the median of the repetitions' ours/raw, each measured side by side. The answering "
              "peer answers with a prepared envelope (the library's own cost); messenger_sim.exe's own work "
              "counts in its figures. On one CPU every hand-off is a switch on that CPU; spread, the processes "
              "wake each other across CPUs, which on a virtual machine can cost more than the work.", file=out)
    print(file=out)
    table.print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
