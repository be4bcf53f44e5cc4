#pragma once

// Process-wide single instance of T, built on first use and destroyed at
// exit. T keeps a public constructor so that tests can make their own.
template <typename T>
class CSingleton {
public:
    static T& Instance()
    {
        static T instance;
        return instance;
    }

protected:
    CSingleton() = default;
    ~CSingleton() = default;
};
