using System;
using Kelvo;

static class Example
{
    static void Main()
    {
        var config = new KelvoConfig { AppId = "app-kv", OpenUserId = "ou-alice", Timestamp = 1700000000, Nonce = "nonce-1", Signature = "sig-1" };
        var wait = TimeSpan.FromSeconds(30);
        using (var client = new KelvoClient(config))
        {
            KeyCodeEvent code = KelvoClient.Wait(client.RequestKeyCodeAsync(), wait);  // starts the messenger if needed
            client.SetSessionKey(MyService.SessionKeyFor(code.KeyCode));  // your own service
            var picked = KelvoClient.Wait(client.SelectPrivilegedContactsAsync(IntPtr.Zero, new[] { "ou-bob" }), wait);
            Console.WriteLine(picked.Ok ? string.Join(",", picked.OpenUserIds) + " " + picked.SelectedTicket : "failed: " + picked.ErrorCode);
        }
    }
}
