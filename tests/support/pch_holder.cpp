// Holds the window tests' precompiled header: the test programs with windows reuse it.
