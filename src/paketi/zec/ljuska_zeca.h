#pragma once
// What the request handler asks of the application shell; the shell implements it and
// registers it before it starts the broker client.
class LjuskaZeca {
public:
    virtual ~LjuskaZeca() = default;
    // Sends the status report when there is a status to report; any thread.
    virtual void PosaljiStanje() = 0;
    // Switches the automatic loop on the main thread and returns once that is done.
    virtual void ObrtSinhro() = 0;
};
