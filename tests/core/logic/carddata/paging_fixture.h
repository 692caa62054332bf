// The paged-file tests' fixture: a PLU file of n records.
#pragma once

#include <cstdio>
#include <string>

#include "card_fixture.h"

class Paging : public CardFixture {
protected:
    // n records "cccc,vvvvvv" with codes step, 2 x step, ...
    void pluFile(int n, int step = 1)
    {
        write("Ctrldata1.ini", "[PLU]\nReadWrite=4\nnum=2\nkey1=Code,pludata,1,0,P,4,1,9999\n"
                               "key2=Price,pludata,2,0,PC,6,0,999999\n");
        std::string bytes;
        char buf[32];
        for (int i = 1; i <= n; ++i) {
            std::snprintf(buf, sizeof buf, "%04d,%06d\r\n", (i * step) % 10000, i);
            bytes += buf;
        }
        writeRaw("pludata.lnk", bytes);
        openDefs("PLU", "PLU Item");
    }
};
