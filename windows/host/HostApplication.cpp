#include "HostApplication.h"

Steinberg::tresult PLUGIN_API HostApplication::queryInterface (const Steinberg::TUID iid, void** obj)
{
    QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IHostApplication)
    QUERY_INTERFACE (iid, obj, Steinberg::Vst::IHostApplication::iid, Steinberg::Vst::IHostApplication)
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API HostApplication::addRef()
{
    return ++refCount;
}

Steinberg::uint32 PLUGIN_API HostApplication::release()
{
    const auto remaining = --refCount;

    if (remaining == 0)
        delete this;

    return remaining;
}

Steinberg::tresult PLUGIN_API HostApplication::getName (Steinberg::Vst::String128 name)
{
    const char16_t hostName[] = u"Velkor Wine test host";

    for (std::size_t i = 0; i < sizeof (hostName) / sizeof (hostName[0]); ++i)
        name[i] = static_cast<Steinberg::Vst::TChar> (hostName[i]);

    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API HostApplication::createInstance (Steinberg::TUID, Steinberg::TUID, void** obj)
{
    *obj = nullptr;
    return Steinberg::kResultFalse;
}
