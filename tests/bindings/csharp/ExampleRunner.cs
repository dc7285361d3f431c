// Runs the binding's example as a user would, against a messenger that is
// not running yet: the example's key code request starts it through the
// "kelvo" scheme. ctest checks what the example prints.

using System;
using System.Reflection;

namespace Kelvo.Tests
{
    internal static class ExampleRunner
    {
        private static int Main()
        {
            SimPeer.Reset();
            if (SimPeer.Running() || !SimPeer.RegisterScheme(true)) return 2;
            typeof(Example).GetMethod("Main", BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, null);
            if (!SimPeer.Running())
            {
                Console.WriteLine("the example did not start the messenger");
                return 1;
            }
            if (SimPeer.WindowCount() != 2)
            {
                Console.WriteLine("left {0} windows; only the messenger's two should remain", SimPeer.WindowCount());
                return 1;
            }
            SimPeer.Reset();
            return 0;
        }
    }
}

// The example's "own service" in the test: the stand-in that turns a key
// code into the session key the simulated messenger trusts.
internal static class MyService
{
    public static string SessionKeyFor(string keyCode)
    {
        return Kelvo.Tests.SimPeer.SessionKeyFor(keyCode);
    }
}
