#pragma once

// The 52 exports of padlink.so. Plain C, narrow GBK texts, caller-owned buffers.
// Where the original gave no capacity the sizes below are the contract:
// tracks 128 / 64 / 128, card number 40, masked card number 25, PIN block 8,
// MAC 16, IC data and packets kIcDataCapacity, typed input kInputCapacity.

#include "padlink/records.h"

#define PADLINK_API __attribute__((visibility("default")))

inline constexpr int kIcDataCapacity = 1024;
inline constexpr int kInputCapacity = 256;
inline constexpr int kIdentityCapacity = 1024;

extern "C" {

// Ports, discovery, keep-alive and customer display.
PADLINK_API int findcomport();
PADLINK_API int findcomport_posp(int keyIndex);
PADLINK_API int findport(int mode, int* found);
PADLINK_API int findcomport_dpos();
PADLINK_API int initcomport(int com);
PADLINK_API int initcomport_Landi(int com);
PADLINK_API int initcomport_dpos(int com);
PADLINK_API int exitcomport();
PADLINK_API int exitcomport_dpos();
PADLINK_API int exitcomport_CD();
PADLINK_API int endcomport();
PADLINK_API int init_CustDisPlay();
PADLINK_API void send_CDSetMoney(int lamp, const char* amount);
PADLINK_API int listenComAlive(int flag);

// Plain frame: identity and initialisation.
PADLINK_API int sendinitterminal();
PADLINK_API int tellixInit(int flag, int com);
PADLINK_API int GetTerInf(TermIdentity* out);
PADLINK_API int GetTerInf_Ex(TermIdentityEx* out);
PADLINK_API int sendtowellcome();
PADLINK_API int sendbeep(int value);

// Card, PIN, MAC and keys.
PADLINK_API int sendgettrack(int mode, int amountLo, int amountHi, const unsigned char* keyMaterial,
                             const char* control, char* track1, char* track2, char* track3, char* cardNo);
PADLINK_API int sendget_ICtrack(int mode, int amountLo, int amountHi, const unsigned char* keyMaterial,
                                const char* control, char* track1, char* track2, char* track3, char* cardNo);
PADLINK_API int sendgettrack_IC(int mode, int amountLo, int amountHi, const unsigned char* keyMaterial,
                                const char* control, char* track1, char* track2, char* track3, char* cardKind,
                                char* cardNo);
PADLINK_API int sendgettrack_Enc(int mode, int amountLo, int amountHi, const void* unused,
                                 char* maskedCardNo);
PADLINK_API int sendgetICdata(int mode, unsigned char* head3, int* length, unsigned char* data);
PADLINK_API int sendgettrack_IC_finish(int mode, const unsigned char* head3, int length,
                                       const unsigned char* data);
PADLINK_API int sendgetpin(int amountLo, int amountHi, unsigned char* pinBlock);
PADLINK_API int sendgetpin_Enc(int amountLo, int amountHi);
PADLINK_API int sendgetpin_Enc_new(int amountLo, int amountHi, unsigned char* pinBlock);
PADLINK_API int sendgetmac(const unsigned char* data, int length, unsigned char* mac);
PADLINK_API int sendgetmac_Enc(const unsigned char* data, int length, unsigned char* mac);
PADLINK_API int sendsavetpktak(const unsigned char* block24);
PADLINK_API int sendsavetpktak_Enc(const unsigned char* block48);

// Print, prompts and extra input.
PADLINK_API int sendprint(const char* data, int length);
PADLINK_API int sendeprint(int option1, int option2, const char* data, int length);
PADLINK_API int sendprint_Enc(const unsigned char* block, int blockLength, int tradeType, const char* body,
                              int bodyLength, const char* footer, int footerLength, const void* unused,
                              char* code3);
PADLINK_API int sendtip(int displayTime, const char* line1, const char* line2, const char* line3,
                        const char* line4);
PADLINK_API int sendtip_Enc(int blockLength, const unsigned char* block, int displayTime, int number,
                            const char* text1, const char* text2, const char* text3, const char* text4,
                            int* unused);
PADLINK_API int SendGetOtherInfo(const char* prompt, int promptLength, const unsigned char* keyMaterial,
                                 const char* control, int maxInput, char* out);
PADLINK_API int SendGetOtherInfo_Enc(const char* prompt, int promptLength, const char* code2,
                                     const char* replacement6, int maxInput);
PADLINK_API int SendIdentityInfo(const unsigned char* keyMaterial, const char* control, const void* unused,
                                 char* kind2, char* out);
PADLINK_API int sendCreatePack_Enc(const unsigned char* templ, int length, int* number, unsigned char* packet,
                                   int* packetLength);

// Dial-up terminal.
PADLINK_API int sendinitterminal_dpos();
PADLINK_API int GetTerInf_dpos(TermIdentityDpos* out);
PADLINK_API int sendtranscmd_com_dpos(const char* txnCode, const char* orderNo, int amountLo, int amountHi,
                                      const char* voidOrderNo, const char* extra, int extraLength,
                                      const char* merchantNo, const char* termNo, char* f1, char* f2,
                                      char* f3, char* f4, char* f5, char* f6, char* f7, char* f8, char* f9,
                                      char* f10, char* f11, char* f12, char* f13, char* f14, char* f15);

// Landi terminal and offline records.
PADLINK_API int sendinitterminal_Landi();
PADLINK_API int sendgettrack_Landi(const char* tsType, const char* amount, const unsigned char* keyMaterial,
                                   const char* control, char* track1, char* track2, char* track3,
                                   char* cardNo);
PADLINK_API int sendprint_Landi(const PassThroughRequest* req, PassThroughReply* rep);
PADLINK_API int sendPassThrough_Landi(const PassThroughRequest* req, PassThroughReply* rep);
PADLINK_API int do_save(const OfflineTermRequest* req, OfflineTermReply* rep);
PADLINK_API int do_change(const OfflineTermRequest* req, OfflineTermReply* rep);
PADLINK_API int do_update(const OfflineTermRequest* req, OfflineTermReply* rep);

}  // extern "C"
