#pragma once
// PCL's Euclidean cluster extraction as the benchmarks run it beside the program's splits: a
// kd-tree built on the points (counted in the time), clusters of any size within the radius.
// Only where PCL is installed (QNL_HAVE_PCL).

#include <vector>

#include <pcl/point_types.h>
#include <pcl/search/kdtree.h>
#include <pcl/segmentation/extract_clusters.h>

inline void PclEuclideanClusters(const pcl::PointCloud<pcl::PointXYZ>::Ptr& points, float radius,
                                 std::vector<pcl::PointIndices>& clusters)
{
    clusters.clear();
    pcl::search::KdTree<pcl::PointXYZ>::Ptr tree(new pcl::search::KdTree<pcl::PointXYZ>);
    tree->setInputCloud(points);
    pcl::EuclideanClusterExtraction<pcl::PointXYZ> extraction;
    extraction.setClusterTolerance(radius);
    extraction.setMinClusterSize(1);
    extraction.setMaxClusterSize(static_cast<int>(points->size()));
    extraction.setSearchMethod(tree);
    extraction.setInputCloud(points);
    extraction.extract(clusters);
}
