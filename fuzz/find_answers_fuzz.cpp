// What a PACS sends once our A-ASSOCIATE-RQ is out, as one byte stream on a socket: the answer
// PDU, then P-DATA-TF PDUs whose PDVs gather into C-FIND responses across PDU boundaries, then
// whatever ends the association. The real find() and release() read it from a socket pair.

#include "net/association.h"
#include "net/dimse_message.h"
#include "net/pdu.h"
#include "net/services.h"
#include "net/uids.h"

#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The whole stream must fit in the socket's buffer before the reader starts.
constexpr size_t kMaxStream = 64 << 10;

bool sendWhole(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void checkStudy(const pacs::StudyRecord& s) {
    for (const std::string* field : {&s.patientName, &s.patientId, &s.studyDate, &s.studyDescription,
                                     &s.studyInstanceUid, &s.modalitiesInStudy})
        if (field->size() > pacs::kMaxQueryAnswerLength) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxStream) return 0;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    const int peer = fds[1];
    const int room = int(2 * kMaxStream);
    setsockopt(peer, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    pacs::Association a;
    a.socket = pacs::Socket(fds[0]);
    if (!sendWhole(peer, data, size)) {
        ::close(peer);
        return 0;
    }
    ::shutdown(peer, SHUT_WR);
    a.timeouts = {100, 100, 100, 0};
    a.socket.limits.idleMs = 100;
    pacs::encodeAssociateRq("ORTHANC", "VELDOR", pacs::buildProposals(false), a.contexts);
    uint8_t type = 0;
    std::vector<uint8_t> body;
    if (pacs::receivePdu(a.socket, type, body) && type == pacs::kAssociateAc) {
        pacs::applyAssociateAc(body, a);
        pacs::find(a, pacs::kStudyRootFindUid, "", "", "", checkStudy);
    }
    pacs::release(a);
    ::close(peer);
    return 0;
}
