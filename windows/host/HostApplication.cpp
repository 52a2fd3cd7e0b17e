/*
 * Gives the plug-in a host name and declines to create objects for it.
 */
#include "HostApplication.h"

IMPLEMENT_FUNKNOWN_METHODS (HostApplication, Steinberg::Vst::IHostApplication, Steinberg::Vst::IHostApplication::iid)

Steinberg::tresult PLUGIN_API HostApplication::getName (Steinberg::Vst::String128 name)
{
    const char16_t hostName[] = u"Velkor Wine test host";

    // The count includes the terminating zero: 22 units, well within the 128 of String128.
    for (std::size_t i = 0; i < sizeof (hostName) / sizeof (hostName[0]); ++i)
        name[i] = static_cast<Steinberg::Vst::TChar> (hostName[i]);

    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API HostApplication::createInstance (Steinberg::TUID, Steinberg::TUID, void** obj)
{
    *obj = nullptr;
    return Steinberg::kResultFalse;
}
