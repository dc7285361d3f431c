// Kelvo.cs: the C# binding of kelvo_sdk's C face (kelvo_c.h, API 2.x), one
// file to add to a project. C# 7.2; .NET Framework 4.5 and later, Mono, and
// .NET on Windows.
//
// The client belongs to the thread that opened it, and that thread must pump
// window messages: a WinForms or WPF UI thread does; a console host calls
// KelvoClient.Wait / PumpUntil. Callbacks run on that thread, often inside the
// call that caused them.
//
// Loading: DllImport("kelvo_client"). On Windows x86\ or x64\kelvo_client.dll
// beside this assembly is loaded first when present, by the process's
// architecture; elsewhere the runtime's library mapping decides (Mono: a
// <dllmap> in the application's .config).

using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;
using System.Threading.Tasks;

namespace Kelvo
{
    /// <summary>Whether the library took a call.</summary>
    public enum Status
    {
        Ok = 0,
        NullHandle = 1,
        UnknownHandle = 2,
        Closed = 3,
        NullArgument = 4,
        InvalidArgument = 5,
        InCallback = 6,
        WrongThread = 7,
        NotReady = 8,
        Internal = 9,
        NoWindow = 10,
    }

    /// <summary>Codes the library itself puts into an ErrorCode; every other
    /// code is the messenger's, passed through.</summary>
    public enum Result : long
    {
        Ok = 0,
        IpcMissing = 4,
        NoSession = 630001,
        NoOpenUserId = 630004,
        LaunchFailed = 630005,
        MessengerGone = 630006,
        Replaced = 630007,
        Cancelled = 630008,
        LaunchTimeout = 630009,
    }

    public static class Texts
    {
        /// <summary>The library's text for a status.</summary>
        public static string Text(this Status status)
        {
            return Native.Utf8(Native.kelvo_status_text((int)status));
        }

        /// <summary>The library's text for one of its own codes; "" for the messenger's.</summary>
        public static string Text(this Result code)
        {
            return Native.Utf8(Native.kelvo_result_text((long)code));
        }
    }

    /// <summary>A call the library did not take.</summary>
    public sealed class KelvoException : Exception
    {
        public KelvoException(Status status, string call)
            : base(string.Format("{0}: {1} ({2})", call, status.Text(), (int)status))
        {
            Status = status;
        }

        public Status Status { get; private set; }
    }

    public abstract class Outcome
    {
        protected Outcome(long errorCode, string errorMessage)
        {
            ErrorCode = errorCode;
            ErrorMessage = errorMessage;
        }

        /// <summary>0, a Result of the library's own, or the messenger's code.</summary>
        public long ErrorCode { get; private set; }
        public string ErrorMessage { get; private set; }
        public bool Ok { get { return ErrorCode == 0; } }
        public Result Result { get { return (Result)ErrorCode; } }
    }

    public sealed class KeyCodeEvent : Outcome
    {
        public KeyCodeEvent(long errorCode, string errorMessage, string keyCode, int expireTime)
            : base(errorCode, errorMessage)
        {
            KeyCode = keyCode;
            ExpireTime = expireTime;
        }

        public string KeyCode { get; private set; }
        public int ExpireTime { get; private set; }
    }

    public sealed class ContactsResult : Outcome
    {
        public ContactsResult(long errorCode, string errorMessage, string[] contactIds) : base(errorCode, errorMessage)
        {
            ContactIds = contactIds;
        }

        public string[] ContactIds { get; private set; }
    }

    public sealed class PrivilegedContactsResult : Outcome
    {
        public PrivilegedContactsResult(long errorCode, string errorMessage, string[] openUserIds,
                                        string selectedTicket, int expiresIn, int selectedUserCount)
            : base(errorCode, errorMessage)
        {
            OpenUserIds = openUserIds;
            SelectedTicket = selectedTicket;
            ExpiresIn = expiresIn;
            SelectedUserCount = selectedUserCount;
        }

        public string[] OpenUserIds { get; private set; }
        public string SelectedTicket { get; private set; }
        public int ExpiresIn { get; private set; }
        public int SelectedUserCount { get; private set; }
    }

    public sealed class DialTicketResult : Outcome
    {
        public DialTicketResult(long errorCode, string errorMessage, string[] openUserIds, string selectedTicket,
                                int expiresIn)
            : base(errorCode, errorMessage)
        {
            OpenUserIds = openUserIds;
            SelectedTicket = selectedTicket;
            ExpiresIn = expiresIn;
        }

        public string[] OpenUserIds { get; private set; }
        public string SelectedTicket { get; private set; }
        public int ExpiresIn { get; private set; }
    }

    /// <summary>The signed identity and the client's options.</summary>
    public sealed class KelvoConfig
    {
        public string AppId = "";
        public string OpenUserId = "";
        public int Timestamp;
        public string Nonce = "";
        public string Signature = "";
        public string State = "";
        /// <summary>How long a launched messenger has to announce itself; 0: the library's default.</summary>
        public uint LaunchTimeoutMs;
    }

    /// <summary>A messenger client on the calling thread. Dispose closes it:
    /// every pending selection then completes with Result.Cancelled.</summary>
    public sealed class KelvoClient : IDisposable
    {
        // Open clients are reachable from here, so that neither the client nor
        // the delegates the library holds are collected while it is open.
        private static readonly Dictionary<long, KelvoClient> open = new Dictionary<long, KelvoClient>();
        private static long lastToken;

        // The library calls these; held in fields for the client's lifetime.
        private readonly Native.KeyCodeFn keyCodeFn;
        private readonly Native.LaunchedFn launchedFn;
        private readonly Native.ContactsFn contactsFn;
        private readonly Native.PrivilegedContactsFn privilegedFn;
        private readonly Native.DialTicketFn dialTicketFn;

        private readonly Action<KeyCodeEvent> onKeyCode;
        private readonly Action onMessengerLaunched;
        private readonly long token;
        private readonly Dictionary<long, object> pending = new Dictionary<long, object>();
        private readonly List<Action<KeyCodeEvent>> keyCodeWaiters = new List<Action<KeyCodeEvent>>();
        private bool closing;
        private IntPtr handle;

        /// <summary>Opens a client. onKeyCode, when given, receives every key code
        /// (RequestKeyCodeAsync completes with it too) and may set the session key inside.</summary>
        public KelvoClient(KelvoConfig config, Action<KeyCodeEvent> onKeyCode = null, Action onMessengerLaunched = null)
        {
            if (config == null) throw new ArgumentNullException("config");
            if (ApiVersion.Major != Native.ApiMajor)
            {
                throw new NotSupportedException("kelvo_client speaks C API " + ApiVersion + "; this binding needs "
                                                + Native.ApiMajor + ".x");
            }
            this.onKeyCode = onKeyCode;
            this.onMessengerLaunched = onMessengerLaunched;
            keyCodeFn = OnKeyCode;
            launchedFn = OnLaunched;
            contactsFn = OnContacts;
            privilegedFn = OnPrivileged;
            dialTicketFn = OnDialTicket;
            token = Interlocked.Increment(ref lastToken);

            var native = new Native.kelvo_config
            {
                size = (uint)Marshal.SizeOf(typeof(Native.kelvo_config)),
                app_id = config.AppId,
                open_user_id = config.OpenUserId,
                timestamp = config.Timestamp,
                nonce = config.Nonce,
                signature = config.Signature,
                state = config.State,
                launch_timeout_ms = config.LaunchTimeoutMs,
            };
            var handlers = new Native.kelvo_handlers
            {
                size = (uint)Marshal.SizeOf(typeof(Native.kelvo_handlers)),
                key_code = Marshal.GetFunctionPointerForDelegate(keyCodeFn),
                messenger_launched = Marshal.GetFunctionPointerForDelegate(launchedFn),
                user = new IntPtr(token),
            };
            lock (open) open[token] = this;
            Status status = Native.kelvo_client_open(ref native, ref handlers, out handle);
            if (status != Status.Ok)
            {
                lock (open) open.Remove(token);
                throw new KelvoException(status, "kelvo_client_open");
            }
        }

        /// <summary>The C API version of the library loaded (major.minor).</summary>
        public static Version ApiVersion
        {
            get
            {
                int version = Native.kelvo_api_version();
                return new Version(version >> 16, version & 0xffff);
            }
        }

        /// <summary>The raw kelvo_client*.</summary>
        public IntPtr Handle { get { return handle; } }

        /// <summary>Asks for a key code (starting the messenger if needed); the key-code handler answers.</summary>
        public void RequestKeyCode()
        {
            Check(Native.kelvo_client_request_key_code(handle), "kelvo_client_request_key_code");
        }

        /// <summary>Requests a key code; completes when it arrives (after the handler ran).</summary>
        public Task<KeyCodeEvent> RequestKeyCodeAsync()
        {
            var done = new TaskCompletionSource<KeyCodeEvent>();
            Action<KeyCodeEvent> waiter = null;
            waiter = e => { keyCodeWaiters.Remove(waiter); done.TrySetResult(e); };
            keyCodeWaiters.Add(waiter);  // before the call: the answer can come inside it
            try
            {
                RequestKeyCode();
            }
            catch
            {
                keyCodeWaiters.Remove(waiter);
                throw;
            }
            return done.Task;
        }

        /// <summary>The session key your service made of the key code ("" ends the session).</summary>
        public void SetSessionKey(string sessionKey)
        {
            if (sessionKey == null) throw new ArgumentNullException("sessionKey");
            Check(Native.kelvo_client_set_session_key(handle, sessionKey), "kelvo_client_set_session_key");
        }

        public bool CheckUser(string openUserId)
        {
            if (openUserId == null) throw new ArgumentNullException("openUserId");
            int matches;
            Check(Native.kelvo_client_check_user(handle, openUserId, out matches), "kelvo_client_check_user");
            return matches != 0;
        }

        public Task<ContactsResult> SelectContactsAsync()
        {
            return Select<ContactsResult>("kelvo_client_select_contacts",
                user => Native.kelvo_client_select_contacts(handle, contactsFn, user));
        }

        public Task<PrivilegedContactsResult> SelectPrivilegedContactsAsync(IntPtr window,
            string[] selectedOpenUserIds = null, string[] selectedTickets = null)
        {
            using (var ids = new Utf8Array(selectedOpenUserIds))
            using (var tickets = new Utf8Array(selectedTickets))
            {
                var request = new Native.kelvo_privileged_contacts_request
                {
                    size = (uint)Marshal.SizeOf(typeof(Native.kelvo_privileged_contacts_request)),
                    window = window,
                    selected_open_user_ids = ids.Pointer,
                    selected_open_user_id_count = ids.Count,
                    selected_tickets = tickets.Pointer,
                    selected_ticket_count = tickets.Count,
                };
                return Select<PrivilegedContactsResult>("kelvo_client_select_privileged_contacts",
                    user => Native.kelvo_client_select_privileged_contacts(handle, ref request, privilegedFn, user));
            }
        }

        public Task<DialTicketResult> SelectUserDialTicketAsync(string meetingId)
        {
            if (meetingId == null) throw new ArgumentNullException("meetingId");
            return Select<DialTicketResult>("kelvo_client_select_user_dial_ticket",
                user => Native.kelvo_client_select_user_dial_ticket(handle, meetingId, dialTicketFn, user));
        }

        /// <summary>Closes the client; pending selections complete with Result.Cancelled
        /// before this returns (inside a callback: once that callback returns).</summary>
        public void Dispose()
        {
            lock (open)
            {
                if (!open.ContainsKey(token)) return;
            }
            Status status = Native.kelvo_client_close(handle);
            if (status == Status.WrongThread) throw new KelvoException(status, "kelvo_client_close");
            // A close deferred inside a callback still calls back into this
            // client; it is kept reachable until every selection was answered.
            bool answered;
            lock (pending) answered = pending.Count == 0;
            if (answered)
            {
                lock (open) open.Remove(token);
            }
            else
            {
                closing = true;
            }
        }

        // ---- message pump, for a host without a message loop ----

        /// <summary>Dispatches this thread's window messages until done() or the timeout.</summary>
        public static bool PumpUntil(Func<bool> done, TimeSpan timeout)
        {
            return WindowSystem.PumpUntil(done, timeout);
        }

        /// <summary>Pumps until the task completes; its result, or TimeoutException.</summary>
        public static T Wait<T>(Task<T> task, TimeSpan timeout)
        {
            if (!WindowSystem.PumpUntil(() => task.IsCompleted, timeout))
            {
                throw new TimeoutException("kelvo: no answer within " + timeout);
            }
            return task.Result;
        }

        // ---- internals ----

        private void Check(Status status, string call)
        {
            if (status != Status.Ok) throw new KelvoException(status, call);
        }

        private Task<T> Select<T>(string call, Func<IntPtr, Status> start)
        {
            var done = new TaskCompletionSource<T>();
            long key = Interlocked.Increment(ref lastToken);
            // Before the call: the answer can come inside it. Locked, because a
            // call from another thread (refused) still passes through here.
            lock (pending) pending[key] = done;
            Status status = start(new IntPtr(key));
            if (status != Status.Ok)
            {
                lock (pending) pending.Remove(key);
                throw new KelvoException(status, call);
            }
            return done.Task;
        }

        private void Complete<T>(IntPtr user, T result)
        {
            object entry;
            bool last;
            lock (pending)
            {
                long key = user.ToInt64();
                if (!pending.TryGetValue(key, out entry)) return;
                pending.Remove(key);  // exactly once
                last = pending.Count == 0;
            }
            if (closing && last)
            {
                lock (open) open.Remove(token);
            }
            ((TaskCompletionSource<T>)entry).TrySetResult(result);
        }

        // No exception may unwind into the library: each callback catches.
        private void OnKeyCode(IntPtr user, IntPtr eventPtr)
        {
            try
            {
                var e = Native.Read<Native.kelvo_key_code_event>(eventPtr);
                var ev = new KeyCodeEvent(e.error_code, Native.Utf8(e.error_message), Native.Utf8(e.key_code),
                                          e.expire_time);
                if (onKeyCode != null) onKeyCode(ev);
                foreach (var waiter in keyCodeWaiters.ToArray()) waiter(ev);
            }
            catch (Exception error)
            {
                Native.Unhandled("key_code", error);
            }
        }

        private void OnLaunched(IntPtr user)
        {
            try
            {
                if (onMessengerLaunched != null) onMessengerLaunched();
            }
            catch (Exception error)
            {
                Native.Unhandled("messenger_launched", error);
            }
        }

        private void OnContacts(IntPtr user, IntPtr resultPtr)
        {
            try
            {
                var r = Native.Read<Native.kelvo_contacts_result>(resultPtr);
                Complete(user, new ContactsResult(r.error_code, Native.Utf8(r.error_message),
                                                  Native.Utf8Array(r.contact_ids, r.contact_count)));
            }
            catch (Exception error)
            {
                Native.Unhandled("contacts", error);
            }
        }

        private void OnPrivileged(IntPtr user, IntPtr resultPtr)
        {
            try
            {
                var r = Native.Read<Native.kelvo_privileged_contacts_result>(resultPtr);
                Complete(user, new PrivilegedContactsResult(r.error_code, Native.Utf8(r.error_message),
                    Native.Utf8Array(r.open_user_ids, r.open_user_id_count), Native.Utf8(r.selected_ticket),
                    r.expires_in, r.selected_user_count));
            }
            catch (Exception error)
            {
                Native.Unhandled("privileged contacts", error);
            }
        }

        private void OnDialTicket(IntPtr user, IntPtr resultPtr)
        {
            try
            {
                var r = Native.Read<Native.kelvo_dial_ticket_result>(resultPtr);
                Complete(user, new DialTicketResult(r.error_code, Native.Utf8(r.error_message),
                    Native.Utf8Array(r.open_user_ids, r.open_user_id_count), Native.Utf8(r.selected_ticket),
                    r.expires_in));
            }
            catch (Exception error)
            {
                Native.Unhandled("dial ticket", error);
            }
        }

        /// <summary>A const char* const* the library reads during one call.</summary>
        private sealed class Utf8Array : IDisposable
        {
            private readonly IntPtr[] strings;

            public Utf8Array(string[] values)
            {
                values = values ?? new string[0];
                strings = new IntPtr[values.Length];
                Count = values.Length;
                if (Count == 0) return;
                for (int i = 0; i < values.Length; ++i)
                {
                    if (values[i] == null) throw new ArgumentNullException("values[" + i + "]");
                    byte[] bytes = Encoding.UTF8.GetBytes(values[i] + "\0");
                    strings[i] = Marshal.AllocHGlobal(bytes.Length);
                    Marshal.Copy(bytes, 0, strings[i], bytes.Length);
                }
                Pointer = Marshal.AllocHGlobal(IntPtr.Size * Count);
                Marshal.Copy(strings, 0, Pointer, Count);
            }

            public IntPtr Pointer { get; private set; }
            public int Count { get; private set; }

            public void Dispose()
            {
                foreach (IntPtr s in strings) if (s != IntPtr.Zero) Marshal.FreeHGlobal(s);
                if (Pointer != IntPtr.Zero) Marshal.FreeHGlobal(Pointer);
            }
        }
    }

    /// <summary>The library's log lines, where the loaded library offers a log handler.</summary>
    public static class KelvoLog
    {
        private static Native.LogFn held;  // the library keeps calling it

        /// <summary>Whether a handler is set.</summary>
        public static bool HasHandler { get { return held != null; } }

        /// <summary>Sends lines at or above minLevel to handler(level, line);
        /// false when the loaded library has no log handler.</summary>
        public static bool SetHandler(int minLevel, Action<int, string> handler)
        {
            Native.LogFn fn = null;
            if (handler != null)
            {
                fn = (user, level, line) =>
                {
                    try { handler(level, Native.Utf8(line)); }
                    catch (Exception error) { Native.Unhandled("log", error); }
                };
            }
            try
            {
                Native.kelvo_set_log_handler(minLevel, fn, IntPtr.Zero);
            }
            catch (EntryPointNotFoundException)
            {
                return false;
            }
            held = fn;
            return true;
        }
    }

    /// <summary>The declarations of kelvo_c.h, as the library lays them out.</summary>
    internal static class Native
    {
        private const string Library = "kelvo_client";
        internal const int ApiMajor = 2;

        static Native()
        {
            WindowSystem.PreloadBesideAssembly();
        }

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        internal delegate void KeyCodeFn(IntPtr user, IntPtr eventPtr);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        internal delegate void LaunchedFn(IntPtr user);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        internal delegate void ContactsFn(IntPtr user, IntPtr result);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        internal delegate void PrivilegedContactsFn(IntPtr user, IntPtr result);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        internal delegate void DialTicketFn(IntPtr user, IntPtr result);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        internal delegate void LogFn(IntPtr user, int level, IntPtr line);

        [StructLayout(LayoutKind.Sequential)]
        internal struct kelvo_config
        {
            public uint size;
            [MarshalAs(UnmanagedType.LPUTF8Str)] public string app_id;
            [MarshalAs(UnmanagedType.LPUTF8Str)] public string open_user_id;
            public int timestamp;
            [MarshalAs(UnmanagedType.LPUTF8Str)] public string nonce;
            [MarshalAs(UnmanagedType.LPUTF8Str)] public string signature;
            [MarshalAs(UnmanagedType.LPUTF8Str)] public string state;
            public uint launch_timeout_ms;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct kelvo_key_code_event
        {
            public long error_code;
            public IntPtr error_message;
            public IntPtr key_code;
            public int expire_time;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct kelvo_handlers
        {
            public uint size;
            public IntPtr key_code;
            public IntPtr messenger_launched;
            public IntPtr user;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct kelvo_contacts_result
        {
            public long error_code;
            public IntPtr error_message;
            public int contact_count;
            public IntPtr contact_ids;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct kelvo_privileged_contacts_request
        {
            public uint size;
            public IntPtr window;  // uintptr_t
            public IntPtr selected_open_user_ids;
            public int selected_open_user_id_count;
            public IntPtr selected_tickets;
            public int selected_ticket_count;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct kelvo_privileged_contacts_result
        {
            public long error_code;
            public IntPtr error_message;
            public int open_user_id_count;
            public IntPtr open_user_ids;
            public IntPtr selected_ticket;
            public int expires_in;
            public int selected_user_count;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct kelvo_dial_ticket_result
        {
            public long error_code;
            public IntPtr error_message;
            public int open_user_id_count;
            public IntPtr open_user_ids;
            public IntPtr selected_ticket;
            public int expires_in;
        }

        /// <summary>Every record by its C name, for the layout check.</summary>
        internal static readonly Type[] Records =
        {
            typeof(kelvo_config), typeof(kelvo_key_code_event), typeof(kelvo_handlers),
            typeof(kelvo_contacts_result), typeof(kelvo_privileged_contacts_request),
            typeof(kelvo_privileged_contacts_result), typeof(kelvo_dial_ticket_result),
        };

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int kelvo_api_version();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern IntPtr kelvo_status_text(int status);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern IntPtr kelvo_result_text(long code);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern Status kelvo_client_open(ref kelvo_config config, ref kelvo_handlers handlers,
                                                        out IntPtr client);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern Status kelvo_client_request_key_code(IntPtr client);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern Status kelvo_client_check_user(
            IntPtr client, [MarshalAs(UnmanagedType.LPUTF8Str)] string openUserId, out int matches);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern Status kelvo_client_set_session_key(
            IntPtr client, [MarshalAs(UnmanagedType.LPUTF8Str)] string sessionKey);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern Status kelvo_client_select_contacts(IntPtr client, ContactsFn callback, IntPtr user);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern Status kelvo_client_select_privileged_contacts(
            IntPtr client, ref kelvo_privileged_contacts_request request, PrivilegedContactsFn callback, IntPtr user);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern Status kelvo_client_select_user_dial_ticket(
            IntPtr client, [MarshalAs(UnmanagedType.LPUTF8Str)] string meetingId, DialTicketFn callback, IntPtr user);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern Status kelvo_client_close(IntPtr client);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void kelvo_set_log_handler(int minLevel, LogFn handler, IntPtr user);

        internal static T Read<T>(IntPtr record)
        {
            return (T)Marshal.PtrToStructure(record, typeof(T));
        }

        internal static string Utf8(IntPtr text)
        {
            if (text == IntPtr.Zero) return "";
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0) ++length;
            var bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }

        internal static string[] Utf8Array(IntPtr array, int count)
        {
            var strings = new string[Math.Max(count, 0)];
            for (int i = 0; i < strings.Length; ++i) strings[i] = Utf8(Marshal.ReadIntPtr(array, i * IntPtr.Size));
            return strings;
        }

        internal static void Unhandled(string what, Exception error)
        {
            try
            {
                Console.Error.WriteLine("kelvo: the {0} callback threw: {1}", what, error);
            }
            catch
            {
                // nothing may unwind into the library
            }
        }
    }

    /// <summary>The thread's window messages: user32 on Windows; elsewhere the
    /// in-process window system the library imports (mapped as "user32").</summary>
    internal static class WindowSystem
    {
        [StructLayout(LayoutKind.Sequential)]
        private struct MSG
        {
            public IntPtr hwnd;
            public uint message;
            public UIntPtr wParam;
            public IntPtr lParam;
            public uint time;
            public int ptX;
            public int ptY;
            public uint lPrivate;
        }

        private const uint PM_REMOVE = 1;
        private const uint QS_ALLINPUT = 0x04FF;
        private static readonly bool OnWindows = Environment.OSVersion.Platform == PlatformID.Win32NT;

        [DllImport("user32", CallingConvention = CallingConvention.Winapi)]
        private static extern int PeekMessageW(out MSG msg, IntPtr hwnd, uint min, uint max, uint remove);

        [DllImport("user32", CallingConvention = CallingConvention.Winapi)]
        private static extern int TranslateMessage(ref MSG msg);

        [DllImport("user32", CallingConvention = CallingConvention.Winapi)]
        private static extern IntPtr DispatchMessageW(ref MSG msg);

        [DllImport("user32", CallingConvention = CallingConvention.Winapi)]
        private static extern uint MsgWaitForMultipleObjects(uint count, IntPtr handles, int waitAll, uint ms,
                                                             uint wakeMask);

        [DllImport("kernel32", CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Unicode)]
        private static extern IntPtr LoadLibraryW(string path);

        internal static void PreloadBesideAssembly()
        {
            if (!OnWindows) return;
            string folder = Path.GetDirectoryName(typeof(WindowSystem).Assembly.Location) ?? "";
            string path = Path.Combine(Path.Combine(folder, IntPtr.Size == 8 ? "x64" : "x86"), "kelvo_client.dll");
            // Once loaded by path, DllImport("kelvo_client") finds the module by name.
            if (File.Exists(path)) LoadLibraryW(path);
        }

        internal static int PumpPending()
        {
            const int mostAtOnce = 1000;
            int count = 0;
            MSG msg;
            while (count < mostAtOnce && PeekMessageW(out msg, IntPtr.Zero, 0, 0, PM_REMOVE) != 0)
            {
                TranslateMessage(ref msg);
                DispatchMessageW(ref msg);
                ++count;
            }
            return count;
        }

        internal static bool PumpUntil(Func<bool> done, TimeSpan timeout)
        {
            DateTime deadline = DateTime.UtcNow + timeout;
            while (!done())
            {
                if (DateTime.UtcNow >= deadline) return false;
                if (PumpPending() == 0 && !done())
                {
                    if (OnWindows) MsgWaitForMultipleObjects(0, IntPtr.Zero, 0, 1, QS_ALLINPUT);
                    else Thread.Sleep(1);
                }
            }
            return true;
        }
    }
}
