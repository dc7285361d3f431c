using System;
using Kelvo;

static class Example
{
    static void Main()
    {
        var config = new KelvoConfig { AppId = "app-kv", OpenUserId = "ou-alice", Timestamp = 1700000000,
                                       Nonce = "nonce-1", Signature = "sig-1" };
        var wait = TimeSpan.FromSeconds(30);
        using (var client = new KelvoClient(config))
        {
            var code = KelvoClient.Wait(client.RequestKeyCodeAsync(), wait);  // starts the messenger if needed
            client.SetSessionKey(MyService.SessionKeyFor(code.KeyCode));  // your own service
            var ask = client.SelectPrivilegedContactsAsync(IntPtr.Zero /* your main window */, new[] { "ou-bob" });
            var picked = KelvoClient.Wait(ask, wait);
            if (!picked.Ok) throw new Exception("selection failed: " + picked.ErrorCode + " " + picked.ErrorMessage);
            Console.WriteLine(string.Join(",", picked.OpenUserIds) + " " + picked.SelectedTicket);
        }
    }
}
