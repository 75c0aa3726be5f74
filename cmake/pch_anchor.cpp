// Gives a family of test programs one precompiled header to share; compiles to nothing of its own.
