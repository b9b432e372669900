// A stand-in for fdatasync and fsync that returns at once, loaded into the
// program with LD_PRELOAD: the same removal with and without it tells what
// its syncs cost on this machine's disk. Never part of the program.
extern "C" int fdatasync(int /*fd*/) { return 0; }
extern "C" int fsync(int /*fd*/) { return 0; }
