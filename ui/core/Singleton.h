// Base of a process-wide object: the one instance registers itself when it is built and leaves
// when it is destroyed.
#pragma once

template <class T>
class Singleton {
public:
    Singleton() { instance_ = static_cast<T*>(this); }
    virtual ~Singleton() { instance_ = nullptr; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* SingletonInstance() { return instance_; }

private:
    static inline T* instance_ = nullptr;
};
