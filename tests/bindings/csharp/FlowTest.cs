// The C# binding's whole flow against the simulated messenger, in this
// process: key code, session key, the three selections, the launch path, a
// cancelled pick, close with a selection pending, and every status a bad
// handle gets. Each case runs on a clean desktop; the exit code counts the
// failures.

using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Threading;
using System.Threading.Tasks;

namespace Kelvo.Tests
{
    internal static class Check
    {
        public static void Equal<T>(T expected, T actual, string what)
        {
            if (!EqualityComparer<T>.Default.Equals(expected, actual))
            {
                throw new Exception(string.Format("{0}: expected <{1}>, got <{2}>", what, expected, actual));
            }
        }

        public static void Names(string[] expected, string[] actual, string what)
        {
            Equal(string.Join(",", expected), string.Join(",", actual), what);
        }

        public static void True(bool condition, string what)
        {
            if (!condition) throw new Exception(what);
        }

        public static KelvoException Throws(Action action, string what)
        {
            try
            {
                action();
            }
            catch (KelvoException error)
            {
                return error;
            }
            throw new Exception(what + ": no KelvoException");
        }
    }

    internal static class FlowTest
    {
        private static readonly TimeSpan Timeout = TimeSpan.FromSeconds(10);
        private static readonly string[] Everyone = { "ou-alice", "ou-bob", "ou-carol" };
        private static readonly string[] Contacts = { "c-1001", "c-1002", "c-1003" };

        private static KelvoClient client;
        private static List<KeyCodeEvent> keyCodes;
        private static int launches;

        private static KelvoConfig Identity()
        {
            return new KelvoConfig
            {
                AppId = "app-kv", OpenUserId = "ou-alice", Timestamp = 1700000000, Nonce = "nonce-1",
                Signature = "sig-1",
            };
        }

        private static KelvoClient Open()
        {
            return new KelvoClient(Identity(), e => keyCodes.Add(e), () => ++launches);
        }

        private static void OpenSession()
        {
            KeyCodeEvent e = KelvoClient.Wait(client.RequestKeyCodeAsync(), Timeout);
            Check.Equal(0L, e.ErrorCode, "key code error");
            client.SetSessionKey(SimPeer.SessionKeyFor(e.KeyCode));
        }

        private static T Wait<T>(Task<T> task)
        {
            return KelvoClient.Wait(task, Timeout);
        }

        private static void TheLoadedLibrarySpeaksVersion2()
        {
            Check.Equal(2, KelvoClient.ApiVersion.Major, "major version");
            Check.Equal(Native.kelvo_api_version() & 0xffff, KelvoClient.ApiVersion.Minor, "minor version");
        }

        private static void KeyCodeIsTheMessengersAndTheUserCheckFollowsTheConfig()
        {
            Check.Equal(Status.NotReady, Check.Throws(() => client.CheckUser("ou-alice"), "before a key code").Status,
                        "check before a key code");
            KeyCodeEvent e = Wait(client.RequestKeyCodeAsync());
            Check.Equal(1, keyCodes.Count, "handler calls");
            Check.True(ReferenceEquals(e, keyCodes[0]), "the handler saw the same event");
            Check.Equal(0L, e.ErrorCode, "error code");
            Check.Equal("", e.ErrorMessage, "error message");
            Check.Equal(SimPeer.KeyCodeFor("app-kv", "ou-alice"), e.KeyCode, "key code");
            Check.Equal(300, e.ExpireTime, "expire time");
            Check.True(client.CheckUser("ou-alice"), "the configured user matches");
            Check.True(!client.CheckUser("OU-ALICE"), "byte for byte");
        }

        private static void TheThreeSelections()
        {
            SimPeer.Apply("ticket tk-csharp");
            SimPeer.Apply("expires-in 600");
            OpenSession();
            Task<ContactsResult> contacts = client.SelectContactsAsync();
            Task<PrivilegedContactsResult> privileged = client.SelectPrivilegedContactsAsync(
                new IntPtr(0x10abc), new[] { "ou-bob" }, new[] { "tk-earlier" });
            Task<DialTicketResult> dial = client.SelectUserDialTicketAsync("meeting-42");
            Check.True(KelvoClient.PumpUntil(() => contacts.IsCompleted && privileged.IsCompleted && dial.IsCompleted,
                                             Timeout), "all three answered");
            Check.Equal(0L, contacts.Result.ErrorCode, "contacts");
            Check.Names(Contacts, contacts.Result.ContactIds, "contact ids");
            PrivilegedContactsResult p = privileged.Result;
            Check.Equal(0L, p.ErrorCode, "privileged");
            Check.Names(Everyone, p.OpenUserIds, "privileged ids");
            Check.Equal("tk-csharp", p.SelectedTicket, "privileged ticket");
            Check.Equal(600, p.ExpiresIn, "privileged expiry");
            Check.Equal(3, p.SelectedUserCount, "selected user count");
            DialTicketResult d = dial.Result;
            Check.True(d.Ok, "dial ok");
            Check.Names(Everyone, d.OpenUserIds, "dial ids");
            Check.Equal("tk-csharp", d.SelectedTicket, "dial ticket");
            Check.Equal(600, d.ExpiresIn, "dial expiry");
        }

        private static void WithoutASessionKeyTheTaskIsCompleteWhenTheCallReturns()
        {
            Task<ContactsResult> contacts = client.SelectContactsAsync();
            Check.True(contacts.IsCompleted, "completed inside the call");
            Check.Equal(Result.NoSession, contacts.Result.Result, "code");
            Check.Equal(Result.NoSession.Text(), contacts.Result.ErrorMessage, "the library's text");
        }

        private static void TheMessengersErrorReachesTheResultWithItsMessage()
        {
            OpenSession();
            SimPeer.Apply("next 1 envelope-error 70001 busy now");
            DialTicketResult d = Wait(client.SelectUserDialTicketAsync("m-1"));
            Check.Equal(70001L, d.ErrorCode, "code");
            Check.Equal("busy now", d.ErrorMessage, "message");
            Check.Equal("", d.SelectedTicket, "no ticket");
        }

        private static void APickThePersonCancelsAnswers40010()
        {
            OpenSession();
            SimPeer.CancelNextPicks(1);
            Task<ContactsResult> cancelled = client.SelectContactsAsync();
            Check.True(!cancelled.IsCompleted, "the picker answers later, from the message loop");
            ContactsResult r = Wait(cancelled);
            Check.Equal(40010L, r.ErrorCode, "code");
            Check.Equal("selection cancelled", r.ErrorMessage, "message");
            Check.Equal(0, r.ContactIds.Length, "no ids");
            Check.Names(Contacts, Wait(client.SelectContactsAsync()).ContactIds, "the next pick is made");
        }

        private static void AMessengerThatIsDownIsLaunchedAndTheKeyCodeFollows()
        {
            SimPeer.Stop();
            Check.True(!SimPeer.Running(), "down");
            Check.True(SimPeer.RegisterScheme(true), "scheme");
            KeyCodeEvent e = Wait(client.RequestKeyCodeAsync());
            Check.Equal(1, launches, "launches");
            Check.Equal(0L, e.ErrorCode, "code");
            Check.Equal(SimPeer.KeyCodeFor("app-kv", "ou-alice"), e.KeyCode, "key code");
            Check.True(SimPeer.Running(), "up");
            client.SetSessionKey(SimPeer.SessionKeyFor(e.KeyCode));
            Check.Equal(0L, Wait(client.SelectContactsAsync()).ErrorCode, "a selection after the launch");
        }

        private static void ALaunchThatFailsAnswersTheKeyCodeWith630005()
        {
            SimPeer.Stop();
            SimPeer.UnregisterScheme();
            KeyCodeEvent e = Wait(client.RequestKeyCodeAsync());
            Check.Equal(Result.LaunchFailed, e.Result, "code");
            Check.Equal(Result.LaunchFailed.Text(), e.ErrorMessage, "text");
            Check.Equal(0, launches, "launches");
        }

        private static void CloseWithASelectionPendingCancelsItOnce()
        {
            OpenSession();
            SimPeer.Apply("on * no-answer");
            Task<DialTicketResult> dial = client.SelectUserDialTicketAsync("m-1");
            SimPeer.PumpFor(50);
            Check.True(!dial.IsCompleted, "pending");
            int windows = SimPeer.WindowCount();
            client.Dispose();
            Check.True(dial.IsCompleted, "completed before Dispose returned");
            Check.Equal(Result.Cancelled, dial.Result.Result, "code");
            Check.Equal(630008L, dial.Result.ErrorCode, "code value");
            Check.Equal(Result.Cancelled.Text(), dial.Result.ErrorMessage, "text");
            Check.Equal(windows - 1, SimPeer.WindowCount(), "the client's window went");
            Check.Equal(Status.Closed, Check.Throws(client.RequestKeyCode, "after close").Status, "after close");
            client.Dispose();  // a second close does nothing
        }

        private static void CloseInsideACallbackCancelsTheOthersOnceItReturns()
        {
            OpenSession();
            SimPeer.Apply("on SELECT_USER_DIAL_TICKET no-answer");
            Task<DialTicketResult> dial = client.SelectUserDialTicketAsync("m-1");
            bool stillPendingInside = false;
            // Answered from the message loop, so that the continuation is in
            // place before the callback runs.
            SimPeer.CancelNextPicks(1);
            Task<ContactsResult> contacts = client.SelectContactsAsync();
            Check.True(!contacts.IsCompleted, "answered later");
            Task closed = contacts.ContinueWith(t =>
            {
                client.Dispose();
                stillPendingInside = !dial.IsCompleted;
            }, TaskContinuationOptions.ExecuteSynchronously);
            Check.True(KelvoClient.PumpUntil(() => dial.IsCompleted, Timeout), "the pending one was answered");
            Check.True(closed.IsCompleted && closed.Exception == null, "closed inside the callback");
            Check.True(stillPendingInside, "the pending one waited until the callback returned");
            Check.Equal(40010L, contacts.Result.ErrorCode, "contacts");
            Check.Equal(Result.Cancelled, dial.Result.Result, "dial");
        }

        private static void StringsTravelAsUtf8()
        {
            OpenSession();
            SimPeer.Apply("ticket tk-\u00e9t\u00e9-\u4f1a\u8bae");
            DialTicketResult d = Wait(client.SelectUserDialTicketAsync("m-\u00fc"));
            Check.Equal("tk-\u00e9t\u00e9-\u4f1a\u8bae", d.SelectedTicket, "ticket");
        }

        private static void EveryStatusAndOwnCodeCarriesTheLibrarysText()
        {
            foreach (Status status in Enum.GetValues(typeof(Status)))
            {
                Check.Equal(Native.Utf8(Native.kelvo_status_text((int)status)), status.Text(), status.ToString());
                Check.True(status.Text() != "", status + " has words");
            }
            foreach (Result code in Enum.GetValues(typeof(Result)))
            {
                if (code != Result.Ok) Check.True(code.Text() != "", code + " has words");
            }
            Check.Equal("", ((Result)40010).Text(), "the messenger's codes have no text here");
        }

        private static void EveryClientCallWithABadHandleGetsItsStatus()
        {
            var closedClient = Open();
            IntPtr closedHandle = closedClient.Handle;
            closedClient.Dispose();
            IntPtr onTheHeap = Marshal.AllocHGlobal(64);
            var handles = new[]
            {
                Tuple.Create(IntPtr.Zero, Status.NullHandle),
                Tuple.Create(onTheHeap, Status.UnknownHandle),
                Tuple.Create(closedHandle + 1, Status.UnknownHandle),
                Tuple.Create(closedHandle, Status.Closed),
            };
            var never = new List<string>();
            Native.ContactsFn contacts = (u, r) => never.Add("contacts");
            Native.PrivilegedContactsFn privileged = (u, r) => never.Add("privileged");
            Native.DialTicketFn dial = (u, r) => never.Add("dial");
            var request = new Native.kelvo_privileged_contacts_request
            {
                size = (uint)Marshal.SizeOf(typeof(Native.kelvo_privileged_contacts_request)),
            };
            var calls = new Dictionary<string, Func<IntPtr, Status>>
            {
                { "request_key_code", h => Native.kelvo_client_request_key_code(h) },
                { "check_user", h => { int m; return Native.kelvo_client_check_user(h, "ou-alice", out m); } },
                { "set_session_key", h => Native.kelvo_client_set_session_key(h, new string('k', 32)) },
                { "select_contacts", h => Native.kelvo_client_select_contacts(h, contacts, IntPtr.Zero) },
                { "select_privileged_contacts",
                  h => Native.kelvo_client_select_privileged_contacts(h, ref request, privileged, IntPtr.Zero) },
                { "select_user_dial_ticket",
                  h => Native.kelvo_client_select_user_dial_ticket(h, "m", dial, IntPtr.Zero) },
                { "close", h => Native.kelvo_client_close(h) },
            };
            try
            {
                foreach (var call in calls)
                {
                    foreach (var handle in handles)
                    {
                        Check.Equal(handle.Item2, call.Value(handle.Item1), call.Key + " with " + handle.Item2);
                    }
                }
            }
            finally
            {
                Marshal.FreeHGlobal(onTheHeap);
            }
            Check.Equal(0, never.Count, "a refused call never calls back");
            GC.KeepAlive(contacts);
            GC.KeepAlive(privileged);
            GC.KeepAlive(dial);
        }

        private static void ACallFromAnotherThreadIsRefused()
        {
            Status seen = Status.Ok;
            var thread = new Thread(() =>
            {
                try
                {
                    client.RequestKeyCode();
                }
                catch (KelvoException error)
                {
                    seen = error.Status;
                }
            });
            thread.Start();
            thread.Join();
            Check.Equal(Status.WrongThread, seen, "status");
        }

        [DllImport("libdl.so.2")]
        private static extern IntPtr dlopen(string file, int mode);

        [DllImport("libdl.so.2")]
        private static extern IntPtr dlsym(IntPtr handle, string name);

        private static void TheLogHandlerIsBoundExactlyWhenTheLibraryHasIt()
        {
            const int RtldNow = 2;
            IntPtr library = dlopen(Environment.GetEnvironmentVariable("KELVO_LIBRARY"), RtldNow);
            Check.True(library != IntPtr.Zero, "the library opens by its path");
            bool hasIt = dlsym(library, "kelvo_set_log_handler") != IntPtr.Zero;
            var lines = new List<string>();
            Check.Equal(hasIt, KelvoLog.SetHandler(0, (level, line) => lines.Add(line)), "bound");
            Check.Equal(hasIt, KelvoLog.HasHandler, "held");
            if (!hasIt) return;
            OpenSession();
            Wait(client.SelectContactsAsync());
            Check.True(lines.Count > 0, "the flow logged");
            string key = SimPeer.SessionKeyFor(SimPeer.KeyCodeFor("app-kv", "ou-alice"));
            Check.True(!lines.Exists(line => line.Contains(key)), "the session key never appears in the clear");
            KelvoLog.SetHandler(0, null);
        }

        private static void ARecordSizeBelowVersion2IsRefused()
        {
            var config = new Native.kelvo_config
            {
                size = (uint)Marshal.SizeOf(typeof(Native.kelvo_config)) - 1,
                app_id = "a", open_user_id = "u", nonce = "n", signature = "s", state = "",
            };
            Native.KeyCodeFn onKeyCode = (u, e) => { };
            var handlers = new Native.kelvo_handlers
            {
                size = (uint)Marshal.SizeOf(typeof(Native.kelvo_handlers)),
                key_code = Marshal.GetFunctionPointerForDelegate(onKeyCode),
            };
            IntPtr handle;
            Check.Equal(Status.InvalidArgument, Native.kelvo_client_open(ref config, ref handlers, out handle), "open");
            GC.KeepAlive(onKeyCode);
        }

        private static int Main()
        {
            Action[] cases =
            {
                TheLoadedLibrarySpeaksVersion2,
                KeyCodeIsTheMessengersAndTheUserCheckFollowsTheConfig,
                TheThreeSelections,
                WithoutASessionKeyTheTaskIsCompleteWhenTheCallReturns,
                TheMessengersErrorReachesTheResultWithItsMessage,
                APickThePersonCancelsAnswers40010,
                AMessengerThatIsDownIsLaunchedAndTheKeyCodeFollows,
                ALaunchThatFailsAnswersTheKeyCodeWith630005,
                CloseWithASelectionPendingCancelsItOnce,
                CloseInsideACallbackCancelsTheOthersOnceItReturns,
                StringsTravelAsUtf8,
                EveryStatusAndOwnCodeCarriesTheLibrarysText,
                EveryClientCallWithABadHandleGetsItsStatus,
                ACallFromAnotherThreadIsRefused,
                ARecordSizeBelowVersion2IsRefused,
                TheLogHandlerIsBoundExactlyWhenTheLibraryHasIt,
            };
            int failures = 0;
            foreach (var test in cases)
            {
                SimPeer.Reset();
                keyCodes = new List<KeyCodeEvent>();
                launches = 0;
                try
                {
                    Check.True(SimPeer.Start(), "the messenger starts");
                    client = Open();
                    try
                    {
                        test();
                    }
                    finally
                    {
                        client.Dispose();
                    }
                    Console.WriteLine("ok    " + test.Method.Name);
                }
                catch (Exception error)
                {
                    ++failures;
                    Console.WriteLine("FAIL  " + test.Method.Name + ": " + error.Message);
                    Console.WriteLine(error.StackTrace);
                }
            }
            SimPeer.Reset();
            Console.WriteLine("{0} cases, {1} failed", cases.Length, failures);
            return failures == 0 ? 0 : 1;
        }
    }
}
