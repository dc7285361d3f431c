// Every record's size and member offsets as the binding declares them
// (Marshal.SizeOf, Marshal.OffsetOf) against the C compiler's, as printed by
// record_layout (its path is the first argument).

using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;

namespace Kelvo.Tests
{
    internal static class LayoutTest
    {
        private static Dictionary<string, long> CLayout(string printer)
        {
            var start = new ProcessStartInfo(printer) { RedirectStandardOutput = true, UseShellExecute = false };
            using (Process process = Process.Start(start))
            {
                string printed = process.StandardOutput.ReadToEnd();
                process.WaitForExit();
                if (process.ExitCode != 0) throw new Exception(printer + " failed");
                return printed.Split('\n').Where(l => l.Trim() != "").Select(l => l.Split(' '))
                              .ToDictionary(w => w[0] + " " + w[1], w => long.Parse(w[2]));
            }
        }

        private static Dictionary<string, long> BindingLayout()
        {
            var layout = new Dictionary<string, long>();
            foreach (Type record in Native.Records)
            {
                layout[record.Name + " size"] = Marshal.SizeOf(record);
                foreach (FieldInfo field in record.GetFields(BindingFlags.Instance | BindingFlags.Public))
                {
                    layout[record.Name + "." + field.Name + " offset"] = Marshal.OffsetOf(record, field.Name).ToInt64();
                }
            }
            return layout;
        }

        private static int Main(string[] args)
        {
            Dictionary<string, long> expected = CLayout(args[0]);
            Dictionary<string, long> actual = BindingLayout();
            if (expected.Count <= 40)
            {
                Console.WriteLine("FAIL  the printer lists {0} lines", expected.Count);
                return 1;
            }
            var differences = new List<string>();
            foreach (string key in expected.Keys.Union(actual.Keys).OrderBy(k => k, StringComparer.Ordinal))
            {
                long c, binding;
                bool inC = expected.TryGetValue(key, out c), inBinding = actual.TryGetValue(key, out binding);
                if (inC && inBinding && c == binding) continue;
                differences.Add(string.Format("{0}: C {1}, C# {2}", key, inC ? c.ToString() : "-",
                                              inBinding ? binding.ToString() : "-"));
            }
            foreach (string difference in differences) Console.WriteLine("FAIL  " + difference);
            Console.WriteLine("{0} sizes and offsets compared, {1} differ", expected.Count, differences.Count);
            return differences.Count == 0 ? 0 : 1;
        }
    }
}
