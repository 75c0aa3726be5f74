// The one source of a library that exists to make a precompiled header; it declares nothing itself.
