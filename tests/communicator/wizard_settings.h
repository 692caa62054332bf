// The serial and log settings the command wizard tests start from; `f` is
// any test fixture with set(section, key, value).
#pragma once

template <class Fixture> void prepareWizardSettings(Fixture& f)
{
    f.set("Serial Port Information", "ComPortIdx", "0");
    f.set("Serial Port Information", "DataRateIdx", "1");
    f.set("Serial Port Information", "DuplexTypeIdx", "1");
    f.set("Wizard comm Information", "LogFilePath", "C:\\W\\MELTRIN.LOG");
}
