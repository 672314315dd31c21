#pragma once

// The band library's life in its host. At the start: the common library's start-up for the
// band (the program folder is the library's own, the log its own orvband.log) and the band's
// class factory. At unload or exit: the settings written and the log closed.
class TBandModule final
{
public:
    // The one module, made by the first call into the library: by then every static the
    // start-up fills is in place, so the module ends before any of them, at unload and at exit
    // alike (the loader's own order among the library's files is not fixed).
    static TBandModule &Instance();

    TBandModule();
    ~TBandModule();
    TBandModule(const TBandModule &) = delete;
    TBandModule &operator=(const TBandModule &) = delete;
};
