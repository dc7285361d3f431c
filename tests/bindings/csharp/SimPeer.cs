// The simulated messenger (libkelvo_sim_peer, sim_peer.h) for the binding's
// tests, loaded beside the client library so both share one window system.

using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Kelvo.Tests
{
    internal static class SimPeer
    {
        private const string Library = "kelvo_sim_peer";
        private const CallingConvention Cdecl = CallingConvention.Cdecl;

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_reset")]
        public static extern void Reset();

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_start")]
        private static extern int StartRaw();

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_stop")]
        public static extern void Stop();

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_running")]
        private static extern int RunningRaw();

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_apply")]
        private static extern int ApplyRaw([MarshalAs(UnmanagedType.LPUTF8Str)] string line, byte[] reply, int size);

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_register_scheme")]
        private static extern int RegisterSchemeRaw(int launch);

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_unregister_scheme")]
        public static extern void UnregisterScheme();

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_cancel_next_picks")]
        public static extern void CancelNextPicks(int count);

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_window_count")]
        public static extern int WindowCount();

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_key_code_for")]
        private static extern int KeyCodeForRaw([MarshalAs(UnmanagedType.LPUTF8Str)] string appId,
                                                [MarshalAs(UnmanagedType.LPUTF8Str)] string loginId,
                                                byte[] o, int size);

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_session_key_for")]
        private static extern int SessionKeyForRaw([MarshalAs(UnmanagedType.LPUTF8Str)] string keyCode, byte[] o,
                                                   int size);

        [DllImport(Library, CallingConvention = Cdecl, EntryPoint = "kelvo_sim_peer_pump_for")]
        public static extern void PumpFor(int milliseconds);

        public static bool Start() { return StartRaw() == 1; }

        public static bool Running() { return RunningRaw() == 1; }

        public static bool RegisterScheme(bool launch) { return RegisterSchemeRaw(launch ? 1 : 0) == 1; }

        public static string Apply(string line)
        {
            var reply = new byte[4096];
            if (ApplyRaw(line, reply, reply.Length) != 1)
            {
                throw new InvalidOperationException("scenario line refused: " + line + ": " + Text(reply));
            }
            return Text(reply);
        }

        public static string KeyCodeFor(string appId, string loginId)
        {
            var o = new byte[256];
            int length = KeyCodeForRaw(appId, loginId, o, o.Length);
            if (length < 0 || length >= o.Length) throw new InvalidOperationException("key code of " + length);
            return Text(o);
        }

        /// <summary>What the host's own service makes of a key code (a stand-in both ends trust).</summary>
        public static string SessionKeyFor(string keyCode)
        {
            var o = new byte[256];
            int length = SessionKeyForRaw(keyCode, o, o.Length);
            if (length < 0 || length >= o.Length) throw new InvalidOperationException("session key of " + length);
            return Text(o);
        }

        private static string Text(byte[] buffer)
        {
            int end = Array.IndexOf(buffer, (byte)0);
            return Encoding.UTF8.GetString(buffer, 0, end < 0 ? buffer.Length : end);
        }
    }
}
