#pragma once
// TdmZuvel08 (dmZuvel08): the ready-made master/detail providers of vouchers, payment and receipt vouchers,
// bank and cash reconciliation, fixed assets.

#include "framework/data/DocModule.h"

class TdmZuvel08 : public TZuvelDocModule {
public:
    explicit TdmZuvel08(QObject* owner = nullptr);
    ~TdmZuvel08() override;

    TZuvelDocProvider* Voucher = nullptr; // qyVoucher, pvVoucher
    TZuvelDocProvider* BankReconcile = nullptr;
    TZuvelDocProvider* CashReconcile = nullptr;
    TZuvelDocProvider* PaymentV = nullptr; // qyPaymentV, pvPaymentV
    TZuvelDocProvider* ReceiptV = nullptr; // qyReceiptV, pvReceiptV
    TZuvelDocProvider* FixAsset = nullptr; // qyFixAsset, pvFixAsset

    // Field set-up of client datasets of these documents (handlers and field hooks).
    static void SetupTranpayoProperties(zv::TClientDataSet& DataSet);
    static void SetupTranPayIProperties(zv::TClientDataSet& DataSet);
    static void SetupTranPayJProperties(zv::TClientDataSet& DataSet);
};

// Created at start-up by each program; nullptr before and after.
extern TdmZuvel08* dmZuvel08;
