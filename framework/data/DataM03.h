#pragma once
// TdmZuvel03 (dmZuvel03): the ready-made master/detail providers of purchases, invoices, stock moves,
// purchase orders, order entries.

#include "framework/data/DocModule.h"

class TdmZuvel03 : public TZuvelDocModule {
public:
    explicit TdmZuvel03(QObject* owner = nullptr);
    ~TdmZuvel03() override;

    TZuvelDocProvider* Purchase = nullptr; // qyPurchase, pvPurchase
    TZuvelDocProvider* Invoice = nullptr;  // qyInvoice, pvInvoice
    TZuvelDocProvider* Icmove = nullptr;   // qyIcmove, pvIcmove
    TZuvelDocProvider* Po = nullptr;       // qyPo, pvPo
    TZuvelDocProvider* OE = nullptr;       // qyOE, pvOE
};

// Created at start-up by each program; nullptr before and after.
extern TdmZuvel03* dmZuvel03;
