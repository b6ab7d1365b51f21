// The target whose precompiled headers every test program uses.
