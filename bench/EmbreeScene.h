#pragma once
// An Embree 3 scene of one triangle mesh (positions and index triples as they are), for the
// benchmarks that measure ray queries beside Embree's. Only built where Embree is installed.
#include <embree3/rtcore.h>

#include <limits>

#include "objects/CObjTriMesh.h"

class CEmbreeScene {
public:
    // config: Embree's device configuration (e.g. "threads=1"), null for its defaults.
    explicit CEmbreeScene(const CObjTriMesh& mesh, const char* config = nullptr)
        : m_Device(rtcNewDevice(config)), m_Scene(rtcNewScene(m_Device))
    {
        RTCGeometry geometry = rtcNewGeometry(m_Device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                                     RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                                                     mesh.m_Points.size()));
        for (size_t i = 0; i < mesh.m_Points.size(); ++i) {
            vertices[3 * i] = mesh.m_Points[i].x;
            vertices[3 * i + 1] = mesh.m_Points[i].y;
            vertices[3 * i + 2] = mesh.m_Points[i].z;
        }
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                                       RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                                                       mesh.m_Triangles.size()));
        for (size_t t = 0; t < mesh.m_Triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                indices[3 * t + k] = static_cast<unsigned>(mesh.m_Triangles[t].v[k]);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(m_Scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(m_Scene);
    }
    ~CEmbreeScene()
    {
        rtcReleaseScene(m_Scene);
        rtcReleaseDevice(m_Device);
    }
    CEmbreeScene(const CEmbreeScene&) = delete;
    CEmbreeScene& operator=(const CEmbreeScene&) = delete;

    RTCScene Scene() const { return m_Scene; }

    // Whether the ray from (x, y, z) along (dx, dy, dz) hits a triangle: one rtcIntersect1
    // first-hit query from 0 to infinity, every mask bit set.
    bool Hits(float x, float y, float z, float dx, float dy, float dz) const
    {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit ray{};
        ray.ray.org_x = x, ray.ray.org_y = y, ray.ray.org_z = z;
        ray.ray.dir_x = dx, ray.ray.dir_y = dy, ray.ray.dir_z = dz;
        ray.ray.tnear = 0.0f;
        ray.ray.tfar = std::numeric_limits<float>::infinity();
        ray.ray.mask = 0xFFFFFFFFu;
        ray.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(m_Scene, &context, &ray);
        return ray.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }

private:
    RTCDevice m_Device;
    RTCScene m_Scene;
};
